// The painter of one drawing operation on a device context.
#pragma once

#include <QPainter>
#include <QTransform>

#include "internal.h"

namespace platform {

// One painter per operation: a bitmap's memory may be written by a decoder between two.
// It takes logical pixels, which the target's ratio turns into its own; with devicePixels it
// addresses the target's own pixels, for copies that must land pixel for pixel.
class DcPainter {
public:
    explicit DcPainter(PlatformDc* dc, bool devicePixels = false) : dc_(dc) {
        QImage* target = dcTarget(dc);
        if (target == nullptr || target->isNull()) return;
        ratio_ = ratioOf(*target);
        if (devicePixels && ratio_ != 1) {
            // The same memory seen without its ratio: Qt then draws in its pixels.
            device_ = QImage(target->bits(), target->width(), target->height(),
                             target->bytesPerLine(), target->format());
            painter_.begin(&device_);
            if (dc->clipped)
                painter_.setClipRegion(QTransform::fromScale(ratio_, ratio_).map(dc->clip));
        } else {
            if (!devicePixels) ratio_ = 1;
            painter_.begin(target);
            if (dc->clipped) painter_.setClipRegion(dc->clip);
        }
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
    // What turns the context's logical pixels into this painter's: the target's ratio for
    // device pixels, else 1.
    int ratio() const { return ratio_; }
    QPainter& operator*() { return painter_; }
    QPainter* operator->() { return &painter_; }

private:
    PlatformDc* dc_;
    QImage device_;
    QPainter painter_;
    int ratio_ = 1;
    bool ok_ = false;
};

} // namespace platform
