#pragma once

#include "controls/PickerWrite.h"

namespace projects {

// How the lines of a 2D project belong to it (lines.project_id, one project at most), for the picker
// writes: a line moved in must still be the line listed, in the project's projection and without a
// project; a line moved out must still be in the project. The key is the project's rowid.
controls::PickerMembership projectLinesMembership();

// The same, also taking the line's pairs with the project's regional lines when it leaves the project.
controls::PickerMembership projectLinesMembershipWithRegionalPairs();

} // namespace projects
