#pragma once

#include <iostream>
#include <streambuf>

// Sends std::cout nowhere for as long as it lives: for the tree messages of
// builds whose output is a table or a benchmark report instead.
class CSilentStandardOutput {
public:
    CSilentStandardOutput() : saved(std::cout.rdbuf(&discard())) {}
    ~CSilentStandardOutput() { std::cout.rdbuf(saved); }
    CSilentStandardOutput(const CSilentStandardOutput&) = delete;
    CSilentStandardOutput& operator=(const CSilentStandardOutput&) = delete;

private:
    class CDiscardBuffer : public std::streambuf {
    protected:
        int overflow(int c) override { return traits_type::not_eof(c); }
        std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
    };

    // Static, so that it outlives a fatal message raised while it is installed.
    static CDiscardBuffer& discard()
    {
        static CDiscardBuffer buffer;
        return buffer;
    }

    std::streambuf* saved;
};
