#include "acquisition/Registration.h"

#include "acquisition/GlobalTableSps2D.h"

namespace acquisition {

void registerAcquisition() {
    GlobalTableSps2D::registerAs(app::GlobalTable::Sps2D);
}

} // namespace acquisition
