// The host's one logger: standard error, each line led by the local date and
// time, English text with area prefixes ("download: ", "sse: ").
#pragma once

namespace virelant {

void setUpLogging(bool verbose);

}  // namespace virelant
