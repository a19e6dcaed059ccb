// The HTML view: a page given as text, its inline pictures asked of the parent.
#include <QAbstractTextDocumentLayout>
#include <QTextBrowser>
#include <QTextDocument>
#include <QSet>
#include <QUrl>

#include "controls_internal.h"

namespace platform {
namespace {

// Shows a page in a Qt text browser and gets its pictures from the parent window by message. Text
// gathers in a byte buffer and is decoded and laid out only at the end of the source, which makes
// Qt ask for each picture through loadResource. That sends the parent a request with a cookie, and
// the parent must answer under that cookie before its handler returns. The answer passes through
// the pending map; a cookie no longer there is refused.
struct PendingImage {
    bool answered = false;
    bool ok = false;
    QImage image;
};

// The pending map and the cookie counter outlive a page change, so a cookie from an earlier page
// does not match a picture of a later one.
struct HtmlData : ControlData {
    QByteArray source;
    PlatformWord nextCookie = 0;
    std::map<PlatformWord, PendingImage> pending;
    QSet<QString> failed; // asked once per page: Qt asks again for what it has not got
};

HtmlData* htmlOf(PlatformWindow* w) {
    // The kind and class name make the cast below valid: htmlViewCreate sets this name together
    // with an HtmlData.
    if (!isLive(w) || w->kind != WindowKind::control || w->className != u"html") return nullptr;
    return static_cast<HtmlData*>(w->control);
}

class HtmlView : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

protected:
    QVariant loadResource(int type, const QUrl& name) override {
        if (type != QTextDocument::ImageResource) return QTextBrowser::loadResource(type, name);
        PlatformWindow* w = windowOfWidget(this);
        HtmlData* data = htmlOf(w);
        if (data == nullptr || !isLive(w->parent) || data->failed.contains(name.toString()))
            return {};
        // Counting up before use makes the first cookie 1.
        const PlatformWord cookie = ++data->nextCookie;
        data->pending[cookie] = PendingImage{};
        // Keeps the characters alive while the parent handles the request, which holds only a
        // pointer to them.
        const std::u16string picture = toU16(name.toString());
        PlatformHtmlImageRequest request{
            {w, w->id, notifyHtmlInlineImage}, picture.c_str(), cookie};
        {
            HandlerScope scope;
            messageSend(w->parent, messageNotify, w->id, reinterpret_cast<PlatformWord>(&request));
        }
        // The parent may have destroyed the view in its handler, and data would then be gone too,
        // so this test comes before data is used again.
        if (!isLive(w)) return {};
        const PendingImage answer = data->pending[cookie];
        data->pending.erase(cookie);
        // A parent that gave no answer counts as a failure, because ok starts out false.
        if (!answer.ok) {
            data->failed.insert(name.toString());
            return {};
        }
        return answer.image;
    }
};

} // namespace
} // namespace platform

using namespace platform;

PLATFORM_API PlatformWindow* htmlViewCreate(PlatformWindow* parent, int id,
                                            const PlatformRect* rect) {
    if (!ensureUp() || !onUiThread() || !isLive(parent)) return nullptr;
    PlatformWindow* w =
        makeWindow(WindowKind::control, parent, id, windowStyleChild | windowStyleVisible);
    if (w == nullptr) return nullptr;
    w->className = u"html";
    w->control = new HtmlData;
    auto* view = new HtmlView(parentWidgetFor(parent));
    view->setOpenExternalLinks(false);
    w->frame = view;
    w->client = view;
    bindWidget(view, w);
    if (rect != nullptr) view->setGeometry(toQRect(*rect));
    view->show();
    w->reportedSize = view->size();
    return w;
}

PLATFORM_API int htmlViewClear(PlatformWindow* view) {
    HtmlData* data = htmlOf(view);
    if (data == nullptr) return 0;
    data->source.clear();
    data->failed.clear();
    static_cast<QTextBrowser*>(view->frame)->document()->clear();
    return 1;
}

PLATFORM_API int htmlViewAddText(PlatformWindow* view, const char* utf8, int length) {
    HtmlData* data = htmlOf(view);
    if (data == nullptr || utf8 == nullptr) return 0;
    // A negative length means the text ends at its zero byte.
    if (length < 0) data->source.append(utf8);
    else data->source.append(utf8, length);
    return 1;
}

PLATFORM_API int htmlViewEndOfSource(PlatformWindow* view) {
    HtmlData* data = htmlOf(view);
    if (data == nullptr || !onUiThread()) return 0;
    auto* browser = static_cast<QTextBrowser*>(view->frame);
    data->failed.clear();
    // Decoding waits for the whole source, so a UTF-8 character split between two htmlViewAddText
    // calls still comes out right. The source is kept, so text added later extends the same page.
    browser->setHtml(QString::fromUtf8(data->source));
    // Laying the page out now asks for its pictures while the caller is there to answer.
    browser->document()->setTextWidth(browser->viewport()->width());
    browser->document()->documentLayout()->documentSize();
    return 1;
}

PLATFORM_API int htmlViewSetImage(PlatformWindow* view, PlatformWord cookie, PlatformBitmap* bitmap,
                                  int width, int height) {
    HtmlData* data = htmlOf(view);
    if (data == nullptr || bitmap == nullptr || width <= 0 || height <= 0) return 0;
    auto it = data->pending.find(cookie);
    if (it == data->pending.end()) return 0;
    it->second.answered = true;
    it->second.ok = true;
    // The copy is cut to the bitmap's real size, so asking for 100 by 50 from a 64 by 64 bitmap
    // gives 64 by 50. It has its own pixels, so the bitmap may be deleted afterwards.
    it->second.image = bitmap->image.copy(0, 0, std::min(width, bitmap->image.width()),
                                          std::min(height, bitmap->image.height()));
    return 1;
}

PLATFORM_API int htmlViewImageFailed(PlatformWindow* view, PlatformWord cookie) {
    HtmlData* data = htmlOf(view);
    if (data == nullptr) return 0;
    auto it = data->pending.find(cookie);
    if (it == data->pending.end()) return 0;
    it->second.answered = true;
    it->second.ok = false;
    return 1;
}

PLATFORM_API int htmlViewGetPlainText(PlatformWindow* view, char16_t* buffer, int capacity) {
    HtmlData* data = htmlOf(view);
    if (data == nullptr) return -1;
    return copyOut(static_cast<QTextBrowser*>(view->frame)->toPlainText(), buffer, capacity);
}
