/*
 * Ties the 2D and 3D global tables to their app::GlobalTable entries in one call.
 */
#include "acquisition/Registration.h"

#include "acquisition/GlobalTableSps2D.h"
#include "acquisition/GlobalTableSps3D.h"

namespace acquisition {

void registerAcquisition() {
    GlobalTableSps2D::registerAs(app::GlobalTable::Sps2D);
    GlobalTableSps3D::registerAs(app::GlobalTable::Sps3D);
}

} // namespace acquisition
