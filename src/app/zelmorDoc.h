#pragma once

// The document of the single-document main window: the program keeps its data in the database, so
// the document holds nothing and is never saved.
class CzelmorDoc {
public:
    bool OnNewDocument() { return true; }
};
