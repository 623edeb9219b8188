/*
 * Wraps an APR pool made under the root or a given parent; without a parent pool the object stays
 * empty and its calls do nothing.
 */
#include "sysutils/apr_pool.h"

#include <apr_pools.h>

#include "sysutils/apr_root.h"

namespace SysUtils {

AprPool::AprPool(uint32_t max_free) : pool_(nullptr), max_free_(max_free) {
  // Instance() is null only once the runtime has been torn down at exit.
  AprRoot* root = AprRoot::Instance();
  Create(root != nullptr ? root->GetPool() : nullptr);
}

AprPool::AprPool(uint32_t max_free, const AprPool& parent)
    : pool_(nullptr), max_free_(max_free) {
  Create(parent.GetPool());
}

void AprPool::Create(apr_pool_t* parent) {
  if (parent == nullptr ||
      apr_pool_create_ex(&pool_, parent, nullptr, nullptr) != APR_SUCCESS) {
    // The other methods test only for null, so a failed creation must leave exactly that.
    pool_ = nullptr;
  }
  SetMaxFree(max_free_);
}

AprPool::~AprPool() {
  if (pool_ != nullptr) apr_pool_destroy(pool_);
}

void AprPool::Clear() {
  if (pool_ != nullptr) apr_pool_clear(pool_);
}

void AprPool::SetMaxFree(uint32_t bytes) {
  if (pool_ == nullptr) return;
  // Made without an allocator of its own, the pool shares its parent's, so this limit applies
  // there too.
  apr_allocator_t* allocator = apr_pool_allocator_get(pool_);
  if (allocator != nullptr) apr_allocator_max_free_set(allocator, bytes);
}

}  // namespace SysUtils
