#pragma once

// The driver is loaded with the protocol module and unloaded with it. Its
// per-thread values live in the static TLS block the loader keeps spare for
// such libraries, not in blocks allocated per module on first use: those of
// an unloaded library stay behind in every live thread's table (and the leak
// checker walks them into freed memory).
#define KORVO_STATIC_TLS [[gnu::tls_model("initial-exec")]]
