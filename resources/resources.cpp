#include "resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initBundle()
{
    Q_INIT_RESOURCE(resources);
}

namespace lineResources {

void init()
{
    static const bool registered = (initBundle(), true);
    Q_UNUSED(registered)
}

} // namespace lineResources
