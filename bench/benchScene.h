#pragma once

#include <iostream>
#include <streambuf>

#include "app/scene.h"
#include "tracer/rayTracer.h"

// Swallows whatever is written to it: the tree messages are not benchmark output.
class CNullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Silences std::cout for the lifetime of the guard.
class CQuietCout {
public:
    CQuietCout() : saved(std::cout.rdbuf(&sink)) {}
    ~CQuietCout() { std::cout.rdbuf(saved); }
    CQuietCout(const CQuietCout&) = delete;
    CQuietCout& operator=(const CQuietCout&) = delete;

private:
    CNullBuffer sink;
    std::streambuf* saved;
};

// The fence scene of the program with its tracer, owned as a unit.
class CBenchScene {
public:
    static constexpr int leafSize = 5;
    static constexpr int treeDepth = 20;

    CObject* head;
    CLight* lights;
    CRayTracer* tracer;

    explicit CBenchScene(int panels) : head(buildFence(panels)), lights(buildLights()), tracer(nullptr)
    {
        CQuietCout quiet;
        tracer = new CRayTracer(head, 1, lights, leafSize, treeDepth);
    }

    ~CBenchScene()
    {
        delete tracer;
        freeFence(head);
        delete[] lights;
    }

    CBenchScene(const CBenchScene&) = delete;
    CBenchScene& operator=(const CBenchScene&) = delete;
};
