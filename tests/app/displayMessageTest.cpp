/*
 * Tests the message function's three paths: information is written to standard output and returns,
 * while errors and unknown types end the process with code 1. Output is captured for the first
 * path, and the fatal ones run as death tests in a child process, so the exit does not stop the
 * test run.
 */
#include "app/displayMessage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/threadsafeDeathTests.h"

namespace {

// What an information message wrote to the output stream.
template <typename Send>
std::string capturedInfo(Send send)
{
    // Text already buffered must go out before the capture starts, and the message must be flushed
    // before the capture is read.
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    send();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

TEST(DisplayMessageTest, InfoWritesExactlyTheFormattedTextAndReturns)
{
    EXPECT_EQ(capturedInfo([] { displayMessage(MSG_INFO, "%d", 7); }), "7");
    EXPECT_EQ(capturedInfo([] { displayMessage(MSG_INFO, "count %d of %s", 7, "ten"); }), "count 7 of ten");
}

TEST(DisplayMessageTest, OverlongTextIsCutAtTheBufferEnd)
{
    const std::string longText(3000, 'x');
    EXPECT_EQ(capturedInfo([&] { displayMessage(MSG_INFO, "%s", longText.c_str()); }), std::string(1023, 'x'));
    // The buffer is reused: a short message afterwards is not followed by the old tail.
    EXPECT_EQ(capturedInfo([] { displayMessage(MSG_INFO, "%d", 7); }), "7");
}

TEST(DisplayMessageDeathTest, ErrorWritesTheTextAndExitsWithOne)
{
    EXPECT_EXIT(displayMessage(MSG_ERROR, "Too many hits!"), testing::ExitedWithCode(1), "^Too many hits!$");
    EXPECT_EXIT(displayMessage(MSG_ERROR, "bad value %d", -3), testing::ExitedWithCode(1), "^bad value -3$");
}

// The pattern is anchored at both ends, so "rejected 7" appearing beside the complaint would fail
// the match.
TEST(DisplayMessageDeathTest, UnknownTypeIsFatalAndDropsTheText)
{
    for (const int type : {2, -1}) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        EXPECT_EXIT(displayMessage(type, "rejected %d", 7), testing::ExitedWithCode(1),
                    "^displayMessage\\(\\): unknown message type$");
    }
}

}  // namespace
