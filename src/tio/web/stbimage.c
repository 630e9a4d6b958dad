/* stb_image (Debian's libstb-dev), PNG only, compiled into the reader that
 * uses it. The file is read by the caller, so no stdio. */
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb_image.h>
