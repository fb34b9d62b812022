#pragma once

#include "platform/Compositor.h"
#include "platform/linux/XcbUtil.h"

#include <memory>

namespace veskaro::platform::linux_impl {

// A compositing manager runs while some client owns the selection _NET_WM_CM_S<screen> (EWMH). Asked
// over a connection of its own, one round trip per question. Without a display: no compositor.
class XcbCompositor final : public Compositor {
public:
    bool isCompositing() override;

private:
    std::unique_ptr<XcbConnection> connection_;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
};

} // namespace veskaro::platform::linux_impl
