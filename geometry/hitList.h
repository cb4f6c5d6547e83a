#pragma once

class CObject;

// Up to ten (t, object) hits, held inline and kept in the order they were added.
// Entry 0 is the hit that counts. Whoever fills a list empties it first.
class CHitList {
public:
    struct CHit {
        float t;
        CObject* object;  // not owned
    };

    static constexpr int capacity = 10;

    int count = 0;
    CHit hits[capacity];

    // Appends one hit; an eleventh is fatal.
    void add(float t, CObject* object);

    // Takes other's count and its valid entries.
    void copyFrom(const CHitList& other)
    {
        count = other.count;
        for (int i = 0; i < count; ++i)
            hits[i] = other.hits[i];
    }
};
