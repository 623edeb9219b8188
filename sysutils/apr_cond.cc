/*
 * Chooses the pool an event is made in, its own or the owner's; a null owner's pool leaves the
 * event invalid.
 */
#include "sysutils/apr_cond.h"

#include "sysutils/apr_object.h"

namespace SysUtils {

AprCond::AprCond()
    : own_pool_(std::make_unique<AprPool>(AprObject::kPoolMaxFree)),
      native_(nullptr) {
  Create(own_pool_->GetPool());
}

AprCond::AprCond(AprPool* pool) : native_(nullptr) {
  if (pool != nullptr) Create(pool->GetPool());
}

bool AprCond::IsValid() const { return native_ != nullptr; }

}  // namespace SysUtils
