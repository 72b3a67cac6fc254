#pragma once

namespace platform {

// Makes the whole pages between begin and end present and writable in one call, where the system offers
// it; else nothing happens and the pages fault in one by one as they are first written. Only for memory
// the caller owns.
void prefaultPages(const void* begin, const void* end);

} // namespace platform
