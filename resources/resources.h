#pragma once

namespace lineResources {

// Registers the compiled-in images; safe to call any number of times.
void init();

} // namespace lineResources
