#pragma once

namespace reference {

// Registers the reference table windows with app::Windows under their kinds, and provides the
// projection question.
void registerReferenceWindows();

} // namespace reference
