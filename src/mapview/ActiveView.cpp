/*
 * Holds one pointer for the whole process, null until set, which is borrowed, never deleted here
 * and not locked.
 */
#include "mapview/ActiveView.h"

namespace mapview {

namespace {

ViewState*& current() {
    static ViewState* state = nullptr;
    return state;
}

} // namespace

void ActiveView::set(ViewState* state) {
    current() = state;
}

void ActiveView::clear(const ViewState* state) {
    if (current() == state) current() = nullptr;
}

ViewState* ActiveView::state() {
    return current();
}

} // namespace mapview
