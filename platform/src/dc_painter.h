// The painter of one drawing operation on a device context.
#pragma once

#include <QPainter>

#include "internal.h"

namespace platform {

// One painter per operation: a bitmap's memory may be written by a decoder between two.
class DcPainter {
public:
    explicit DcPainter(PlatformDc* dc) : dc_(dc) {
        QImage* target = dcTarget(dc);
        if (target == nullptr || target->isNull()) return;
        painter_.begin(target);
        if (dc->clipped) painter_.setClipRegion(dc->clip);
        ok_ = true;
    }
    ~DcPainter() {
        if (!ok_) return;
        painter_.end();
        dcTouched(dc_);
    }
    DcPainter(const DcPainter&) = delete;
    DcPainter& operator=(const DcPainter&) = delete;
    bool ok() const { return ok_; }
    QPainter& operator*() { return painter_; }
    QPainter* operator->() { return &painter_; }

private:
    PlatformDc* dc_;
    QPainter painter_;
    bool ok_ = false;
};

} // namespace platform
