#pragma once

#include <QString>

namespace app {

// What the map's Global Mapper point export hands its parameter dialog (the proposed file name and
// receiver step) and reads back after OK: the file name and, for receivers and sources, which points
// carry their number (0 none, 1 first and last, 2 every n-th) and n.
struct GlobalMapperFields {
    QString fileName;
    int receiverAnnotation = 1;
    int receiverAnnotationStep = 10;
    int sourceAnnotation = 0;
    int sourceAnnotationStep = 10;
};

} // namespace app
