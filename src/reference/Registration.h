#pragma once

namespace reference {

// Registers the reference table windows with app::Windows under their kinds.
void registerReferenceWindows();

} // namespace reference
