#pragma once

#include <QString>

namespace app {

// What the map view hands the parameter dialog of its Global Mapper export, and what it reads back after
// OK: the output name, and for receivers and sources how point numbers are annotated (0 none, 1 at the
// first and last points, 2 also at each n-th point) with that n.
struct GlobalMapperFields {
    // in and out
    QString fileName;
    int receiverStep = 10;
    // out
    int receiverChoice = 1;
    int sourceChoice = 0;
    int sourceStep = 10;
};

} // namespace app
