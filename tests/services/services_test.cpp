// The process services: message store, exit-callback registry, fatal errors.
#include <gtest/gtest.h>

#include <cstdio>

#include "services/errormanager.h"
#include "services/messagemanager.h"
#include "services/shutdownmanager.h"
#include "testsupport.h"

using testsupport::runInChild;

namespace {

TEST(MessageManager, GetReturnsNewestFirstThenEmpty)
{
    ts::MessageManager store("Warning: ");
    EXPECT_STREQ(store.get(), "");
    EXPECT_STREQ(store.get(), "") << "get on an empty store stays at the start";
    store.add("a");
    store.add("b");
    // Each get steps to an older entry, and past the oldest it returns an empty string instead of
    // repeating "a".
    EXPECT_STREQ(store.get(), "b");
    EXPECT_STREQ(store.get(), "a");
    EXPECT_STREQ(store.get(), "");
}

TEST(MessageManager, AddAfterGetReplacesTheTextUnderThatKey)
{
    ts::MessageManager store("Warning: ");
    store.add("a");
    EXPECT_STREQ(store.get(), "a");
    // The get above moved back past "a", so "c" takes its place; were "a" still stored, the last
    // get would return it.
    store.add("c");
    EXPECT_STREQ(store.get(), "c");
    EXPECT_STREQ(store.get(), "");
}

TEST(MessageManager, KeepsItsOwnCopyOfTheText)
{
    ts::MessageManager store("Warning: ");
    char text[] = "original";
    store.add(text);
    // A store that kept only the pointer would now return "Xriginal".
    text[0] = 'X';
    EXPECT_STREQ(store.get(), "original");
}

TEST(MessageManager, EchoDecidesWhetherTheLineIsPrinted)
{
    const auto result = runInChild([] {
        ts::MessageManager store("Warning: ");
        store.add("silent");
        // echo counts at the moment of add: the middle text alone is printed, while the store
        // keeps all three.
        store.echo = true;
        store.add("Sound not used!");
        store.echo = false;
        store.add("silent again");
        // Separate printf calls fix the order of the gets, since C++ leaves the evaluation order
        // of one call's arguments open.
        std::printf("stored:%s|", store.get());
        std::printf("%s|", store.get());
        std::printf("%s", store.get());
    });
    EXPECT_EQ(result.status, testsupport::kReturned);
    EXPECT_EQ(result.out, "Warning: Sound not used!\nstored:silent again|Sound not used!|silent");
    EXPECT_EQ(result.err, "");
}

TEST(MessageManager, GlobalWarningStartsSilentWithItsPrefix)
{
    EXPECT_FALSE(ts::warning.echo);
    const auto result = runInChild([] {
        // Set in the child only, so the parent's ts::warning stays silent for other tests.
        ts::warning.echo = true;
        ts::warning.add("x");
    });
    EXPECT_EQ(result.out, "Warning: x\n");
}

// The letters end without a newline, so with a buffered stdout they show up in the result only if
// ending the process also flushes it.
void printA() { std::fputs("A", stdout); }
void printB() { std::fputs("B", stdout); }
void printC() { std::fputs("C", stdout); }

TEST(ShutdownManager, RunCallsCallbacksNewestFirstAndExitsWithTheCode)
{
    struct Case {
        std::vector<void (*)()> callbacks;
        int code;
        const char* expected;
    };
    const Case cases[] = {
        {{printA, printB, printC}, 5, "CBA"},
        {{}, 0, ""},
        {{}, 3, ""},
        {{printA, printA}, 1, "AA"},  // each registration runs once
        {{printB}, 255, "B"},
    };
    for (const auto& c : cases) {
        const auto result = runInChild([&] {
            ts::ShutdownManager registry;
            for (auto fn : c.callbacks) registry.add(fn);
            // A run that came back would let runInChild end the child with kReturned instead of
            // c.code.
            registry.run(c.code);
        });
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.status, c.code);
        EXPECT_EQ(result.out, c.expected);
        EXPECT_EQ(result.err, "");
    }
}

TEST(ErrorManager, PrintsTheLineRunsTheCallbacksAndExitsWithOne)
{
    const auto result = runInChild([] {
        // Registering in the child leaves the parent's ts::shutdown untouched, which the next test
        // needs for its empty list.
        ts::shutdown.add(printA);
        ts::shutdown.add(printB);
        ts::error.add("loading");
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "Error: loading\nBA");
    EXPECT_EQ(result.err, "");
}

TEST(ErrorManager, WithNoCallbacksEndsAtOnce)
{
    const auto result = runInChild([] { ts::error.add("tio::Video::fillSurface - x is less than zero."); });
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "Error: tio::Video::fillSurface - x is less than zero.\n");
}

}  // namespace
