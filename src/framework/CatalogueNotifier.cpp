/*
 * Reloads the field catalogue and, only if the load succeeds, emits one signal from a single
 * shared object that open views can connect to.
 */
#include "framework/CatalogueNotifier.h"

#include "framework/FrameworkContext.h"
#include "catalogue/TCatalogue.h"

namespace tyke {

CatalogueNotifier &CatalogueNotifier::instance()
{
    static CatalogueNotifier notifier;
    return notifier;
}

bool CatalogueNotifier::ReloadFieldCatalogue(FrameworkContext &context)
{
    if (!context.catalogue || !context.catalogue->LoadFieldCatalogue())
        return false;
    emit instance().fieldCatalogueReloaded();
    return true;
}

} // namespace tyke
