#pragma once

#include <cstdint>
#include <functional>

namespace metrolog {

// Told now and then how far a long operation has come: `done` of `total`
// steps, in whatever the operation counts. Returning false stops the
// operation, which then leaves everything as it was before it began.
using ProgressCallback = std::function<bool(std::int64_t done, std::int64_t total)>;

} // namespace metrolog
