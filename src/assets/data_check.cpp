// Placeholder until the loaders land: nothing to check yet.
#include "assets/data_files.h"

namespace assets {

bool CheckDataFiles() { return true; }

}  // namespace assets
