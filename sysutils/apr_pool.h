// One APR memory pool, a child of the root pool. Owned by one object and used
// by one thread at a time.
#ifndef SYSUTILS_APR_POOL_H_
#define SYSUTILS_APR_POOL_H_

#include <cstdint>

struct apr_pool_t;

namespace SysUtils {

class AprPool {
 public:
  explicit AprPool(uint32_t max_free);
  // A child of parent (of the root when parent has no pool), destroyed with
  // it at the latest.
  AprPool(uint32_t max_free, const AprPool& parent);
  AprPool(const AprPool&) = delete;
  AprPool& operator=(const AprPool&) = delete;
  virtual ~AprPool();

  // Null when the pool could not be made; callers must not pass it to APR.
  apr_pool_t* GetPool() const { return pool_; }
  void Clear();
  void SetMaxFree(uint32_t bytes);

 private:
  void Create(apr_pool_t* parent);

  apr_pool_t* pool_;
  uint32_t max_free_;
};

}  // namespace SysUtils

#endif  // SYSUTILS_APR_POOL_H_
