// The page's downloads, watched: each file is read chunk by chunk, so that
// the page can show how far it has come, and no download is waited for
// without end. One that receives nothing for a bound (no answer, or no new
// bytes) is abandoned with a DownloadError of kind 'stalled'; the bound
// starts again with every chunk, so a slow download goes on for as long as
// it moves.

// What went wrong with a file: kind is 'status' (the server's answer was
// not a success), 'network' (no answer could be had), 'broken' (it broke
// off), or 'stalled' (nothing came for the bound). The message names the
// file and says what happened, as a clause for the page's sentences.
export class DownloadError extends Error {
  constructor(file, kind, message) {
    super(message);
    this.file = file;
    this.kind = kind;
  }
}

// A size as the page shows it: bytes, KB or MB (of 1024).
export function size(bytes) {
  if (bytes < 1024) return `${bytes} bytes`;
  if (bytes < 1 << 20) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / (1 << 20)).toFixed(1)} MB`;
}

// How far a download is: "640.0 KB of 2.0 MB (31 %)", or without the total
// where the server did not give it.
export function amount({ received, total }) {
  if (!total) return size(received);
  return `${size(received)} of ${size(total)} (${Math.floor((100 * received) / total)} %)`;
}

// The length of the body as it will be read: Content-Length, unless the
// body comes compressed (then the header counts the compressed bytes).
function lengthOf(response) {
  const encoding = response.headers.get('Content-Encoding');
  if (encoding && encoding !== 'identity') return 0;
  const length = Number(response.headers.get('Content-Length'));
  return Number.isSafeInteger(length) && length > 0 ? length : 0;
}

// Downloads url (shown as file) and resolves to its bytes. onProgress(p) is
// called when the answer comes and after each chunk, p being
// { file, received, total, done } (total 0 where unknown); stallMs is the
// bound on a wait for the answer or for the next chunk. Rejects with a
// DownloadError only.
export async function download(file, { url = file, stallMs, onProgress = () => {} }) {
  const progress = { file, received: 0, total: 0, done: false };
  const controller = new AbortController();
  let stalled = false;
  let timer = 0;
  const watch = () => {
    clearTimeout(timer);
    timer = setTimeout(() => {
      stalled = true;
      controller.abort();
    }, stallMs);
  };
  let answered = false;
  const stall = () => new DownloadError(file, 'stalled', answered
    ? `${file} stopped downloading at ${amount(progress)}: nothing came for ${stallMs / 1000} s`
    : `${file} did not come: no answer from the server for ${stallMs / 1000} s`);
  watch();
  try {
    let response;
    try {
      response = await fetch(url, { signal: controller.signal });
    } catch (e) {
      throw stalled ? stall() : new DownloadError(file, 'network', `${file} could not be downloaded (${e.message})`);
    }
    if (!response.ok) {
      controller.abort();
      throw new DownloadError(file, 'status',
        `${file} could not be downloaded (${`${response.status} ${response.statusText}`.trim()})`);
    }
    answered = true;
    progress.total = lengthOf(response);
    onProgress(progress);
    const chunks = [];
    const reader = response.body.getReader();
    for (;;) {
      watch();
      let chunk;
      try {
        chunk = await reader.read();
      } catch (e) {
        throw stalled ? stall() : new DownloadError(file, 'broken', `${file} broke off while downloading (${e.message})`);
      }
      if (chunk.done) break;
      chunks.push(chunk.value);
      progress.received += chunk.value.length;
      onProgress(progress);
    }
    const bytes = new Uint8Array(progress.received);
    let at = 0;
    for (const c of chunks) {
      bytes.set(c, at);
      at += c.length;
    }
    progress.total = progress.received;
    progress.done = true;
    onProgress(progress);
    return bytes.buffer;
  } finally {
    clearTimeout(timer);
  }
}
