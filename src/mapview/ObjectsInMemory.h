#pragma once

#include "mapview/ViewState.h"

#include <QString>

#include <span>

namespace mapview {

// The listings of the display lists as the loaders filled them, field by field, for checking what the
// map holds in memory.
struct ObjectsInMemoryListing {
    int commandId;
    const char* button;
    // The file name; "%1" takes the Unix time where the name has one.
    const char* fileName;
    const char* title;
    // Whether the listing has anything to list (its command's enable rule besides the user gate).
    bool (*hasContent)(const ViewState& state);
    // The listing's text after the header.
    QString (*text)(const ViewState& state);
    // Only the developer may run it; the permits listing is open to everybody.
    bool developerOnly;
};

class ObjectsInMemory {
public:
    static std::span<const ObjectsInMemoryListing> Listings();
    static const ObjectsInMemoryListing* Find(int commandId);
    // The file name of a listing made at the Unix time now.
    static QString FileName(const ObjectsInMemoryListing& listing, long long now);

    static QString Vectors2D(const ViewState& s);
    static QString Vectors2DSps(const ViewState& s);
    static QString CdpCloud(const ViewState& s);
    static QString Envelopes2D(const ViewState& s);
    static QString Poligons3D(const ViewState& s);
    static QString Sps3D(const ViewState& s);
    static QString Envelopes3D(const ViewState& s);
    static QString Wells(const ViewState& s);
    static QString WellsInFrame(const ViewState& s);
    static QString Border(const ViewState& s);
    static QString Permits(const ViewState& s);

    // The three lines of a list's size block: entry count, reserved capacity and largest possible count.
    static QString SizeBlock(std::size_t size, std::size_t capacity, std::size_t maxSize);
};

} // namespace mapview
