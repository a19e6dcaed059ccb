// The dialog "Calibration Samples". It edits a working copy; the map's list changes only on
// OK, after the samples were checked the way the fit checks them.
#include "samples_dialog.h"

#include <cstdio>
#include <cstdlib>

#include "angle_text.h"
#include "calibration_dialog.h"
#include "georef/picture_model.h"
#include "orvik/text.h"
#include "platform/controls.h"
#include "platform/system.h"

namespace tavlo {
namespace {

// Items with the id -1 are fixed labels. The empty texts are filled by show, and the angle fields
// lack the digits-only flag because they hold the text of formatAngle.
const PlatformDialogItem dialogItems[] = {
    {dialogItemStatic, samplesNumber, u"", 5, 5, 70, 10, 0},
    {dialogItemButton, samplesPrevious, u"<", 80, 3, 22, 13, 0},
    {dialogItemButton, samplesNext, u">", 107, 3, 22, 13, 0},
    {dialogItemStatic, -1, u"X:", 5, 21, 12, 10, 0},
    {dialogItemEdit, samplesMapX, u"", 18, 19, 44, 12, controlDigitsOnly},
    {dialogItemStatic, -1, u"Y:", 68, 21, 12, 10, 0},
    {dialogItemEdit, samplesMapY, u"", 81, 19, 48, 12, controlDigitsOnly},
    {dialogItemStatic, -1, u"Longitude:", 5, 36, 44, 10, 0},
    {dialogItemEdit, samplesLongitude, u"", 50, 34, 79, 12, 0},
    {dialogItemStatic, -1, u"Latitude:", 5, 50, 44, 10, 0},
    {dialogItemEdit, samplesLatitude, u"", 50, 48, 79, 12, 0},
    {dialogItemStatic, samplesResidual, u"", 5, 65, 124, 10, 0},
    {dialogItemStatic, samplesRms, u"", 5, 77, 124, 10, 0},
    {dialogItemButton, samplesAdd, u"Add", 5, 91, 60, 13, 0},
    {dialogItemButton, samplesRemove, u"Remove", 69, 91, 60, 13, 0},
    {dialogItemButton, buttonIdOk, u"OK", 5, 108, 60, 13, controlDefault},
    {dialogItemButton, buttonIdCancel, u"Cancel", 69, 108, 60, 13, 0},
};

const PlatformDialogTemplate dialogTemplate = {
    u"Calibration Samples",
    134,
    124,
    u"System",
    8,
    dialogItems,
    static_cast<int>(sizeof dialogItems / sizeof dialogItems[0]),
};

// Lives on the stack of runSamplesDialog while the dialog runs, and the procedure reaches it
// through the window's user data. working has at least two samples and shown is an index into it;
// samples is the map's list, touched only by writeBack.
struct Session {
    std::vector<CalibrationSample> working;
    int shown = 0;
    std::string projection;
    std::int64_t selectedX = 0, selectedY = 0;
    List* samples = nullptr;
};

std::u16string wide(const std::string& text) { return orvik::text::toUtf16(text.c_str()); }

// The buffer has room for 64 units with the terminating zero and starts zeroed, so an item that
// yields nothing gives an empty string.
std::u16string itemText(PlatformWindow* dialog, int id) {
    char16_t buffer[64] = {};
    dialogGetItemText(dialog, id, buffer, 64);
    return buffer;
}

// Zeroed first; the headers then mark one point as map and the other as world coordinates.
CalibrationSample blankSample() {
    CalibrationSample s{};
    geometryInitObject(&s.mapPoint.header, geometryKindPoint, geometryTypeMap);
    geometryInitObject(&s.worldPoint.header, geometryKindPoint, geometryTypeWorld);
    return s;
}

// The order is kept, because residualText looks up a sample's residual by its place in the list.
std::vector<georef::WorldSample> worldSamples(const std::vector<CalibrationSample>& samples) {
    std::vector<georef::WorldSample> out;
    for (const CalibrationSample& s : samples)
        out.push_back({static_cast<double>(s.mapPoint.scalars.wide[0]),
                       static_cast<double>(s.mapPoint.scalars.wide[1]),
                       s.worldPoint.scalars.wide[0], s.worldPoint.scalars.wide[1]});
    return out;
}

// Refills every field from the working copy and fits the samples again, so the residuals follow
// edits that are not yet in the map's list. Whatever was typed is overwritten, so readShown has to
// come first when it is to be kept.
void show(PlatformWindow* dialog, Session& s) {
    char line[48];
    std::snprintf(line, sizeof line, "Sample %d of %d", s.shown + 1,
                  static_cast<int>(s.working.size()));
    dialogSetItemText(dialog, samplesNumber, wide(line).c_str());
    const CalibrationSample& c = s.working[static_cast<std::size_t>(s.shown)];
    std::snprintf(line, sizeof line, "%lld", static_cast<long long>(c.mapPoint.scalars.wide[0]));
    dialogSetItemText(dialog, samplesMapX, wide(line).c_str());
    std::snprintf(line, sizeof line, "%lld", static_cast<long long>(c.mapPoint.scalars.wide[1]));
    dialogSetItemText(dialog, samplesMapY, wide(line).c_str());
    dialogSetItemText(dialog, samplesLongitude,
                      formatAngle(c.worldPoint.scalars.wide[0], AngleAxis::longitude).c_str());
    dialogSetItemText(dialog, samplesLatitude,
                      formatAngle(c.worldPoint.scalars.wide[1], AngleAxis::latitude).c_str());
    std::u16string rms;
    // This call also fills rms, so it has to come before that text is set.
    const std::u16string residual = residualText(s.working, s.shown, s.projection, &rms);
    dialogSetItemText(dialog, samplesResidual, residual.c_str());
    dialogSetItemText(dialog, samplesRms, rms.c_str());
}

// The shown sample from the fields; false (and nothing changed) when a field is not valid.
bool readShown(PlatformWindow* dialog, Session& s) {
    // All four fields are parsed into locals first, so that one bad field cannot leave the sample
    // half changed.
    std::int64_t x = 0, y = 0, lon = 0, lat = 0;
    const std::u16string lonText = itemText(dialog, samplesLongitude);
    const std::u16string latText = itemText(dialog, samplesLatitude);
    if (!parsePixel(itemText(dialog, samplesMapX), &x) ||
        !parsePixel(itemText(dialog, samplesMapY), &y) ||
        !parseAngle(lonText.c_str(), static_cast<int>(lonText.size()), AngleAxis::longitude,
                    &lon) ||
        !parseAngle(latText.c_str(), static_cast<int>(latText.size()), AngleAxis::latitude, &lat))
        return false;
    CalibrationSample& c = s.working[static_cast<std::size_t>(s.shown)];
    c.mapPoint.scalars.wide[0] = x;
    c.mapPoint.scalars.wide[1] = y;
    c.worldPoint.scalars.wide[0] = lon;
    c.worldPoint.scalars.wide[1] = lat;
    return true;
}

// The list as the working copy: samples kept in place, added at the end, removed from it.
bool writeBack(Session& s) {
    const int have = listLen(s.samples);
    const int want = static_cast<int>(s.working.size());
    for (int i = have; i < want; ++i) {
        // From calloc because samples leave the list through free, below and here when listAdd
        // fails. Once listAdd succeeds, the list holds the block.
        auto* added = static_cast<CalibrationSample*>(std::calloc(1, sizeof(CalibrationSample)));
        if (added == nullptr) return false;
        *added = blankSample();
        if (!listAdd(s.samples, 0, reinterpret_cast<KalmoWord>(added))) {
            std::free(added);
            return false;
        }
    }
    while (listLen(s.samples) > want) {
        const ListIndex last = listCreateIndex(s.samples, 0);
        // The sample is freed before its entry is removed, as the entry is what leads to the
        // pointer.
        std::free(reinterpret_cast<CalibrationSample*>(listAt(s.samples, last)));
        listRemove(s.samples, 0);
    }
    // Both lengths now agree and the values are assigned by place. Removing the second of four
    // samples therefore frees the fourth block, and the second and third blocks take the values of
    // the old third and fourth.
    int k = 0;
    for (ListIndex at = listCreateIndex(s.samples, 1); at != nullptr && k < want;
         listIndexInc(&at), ++k) {
        auto* sample = reinterpret_cast<CalibrationSample*>(listAt(s.samples, at));
        geometryAssign(&sample->mapPoint.header, &s.working[k].mapPoint.header);
        geometryAssign(&sample->worldPoint.header, &s.working[k].worldPoint.header);
    }
    return true;
}

// Reads the fields, checks the samples, writes the list and only then ends the dialog. Each
// failure shows its message and leaves the dialog open with the working copy, so the user can
// correct it.
void confirm(PlatformWindow* dialog, Session& s) {
    if (!readShown(dialog, s)) {
        complain(dialog, u"At least one value is not valid");
        return;
    }
    // Without a fitted model the first two samples are compared with each other; both exist,
    // because the dialog starts with at least two and Remove refuses to go below that.
    if (!georef::usesFittedModel(s.working.size(), s.projection)) {
        if (!samplesDiffer(s.working[0], s.working[1])) {
            complain(dialog, u"The X and/or Y values of the calibration samples are equal");
            return;
        }
    } else {
        std::string message;
        // The model is made only to learn whether the fit succeeds and is dropped at once; on
        // failure message holds the reason.
        if (georef::PictureModel::make(worldSamples(s.working), s.projection, &message) ==
            nullptr) {
            complain(dialog, fitMessage(message).c_str());
            return;
        }
    }
    if (!writeBack(s)) {
        complain(dialog, u"Out of memory");
        return;
    }
    // Reached only after writeBack succeeded, so a result of buttonIdOk means that the list holds
    // the edited samples.
    dialogEnd(dialog, buttonIdOk);
}

PlatformWord procedure(PlatformWindow* dialog, unsigned message, PlatformWord first,
                       PlatformWord second) {
    if (message == messageInitDialog) {
        // The session's address arrives with this message only, so it is stored in the window for
        // the commands that follow.
        windowSetUserData(dialog, second);
        show(dialog, *reinterpret_cast<Session*>(second));
        return 1;
    }
    if (message != messageCommand) return 0;
    auto* s = reinterpret_cast<Session*>(windowGetUserData(dialog));
    // The upper 16 bits of first carry the notification and the lower 16 the item's id, so other
    // notifications of the items stop here. The session is null as long as no init message has
    // stored it.
    if (s == nullptr || ((first >> 16) & 0xFFFF) != commandClicked) return 1;
    const int id = static_cast<int>(first & 0xFFFF);
    const int count = static_cast<int>(s->working.size());
    if (id == buttonIdCancel) {
        // Cancel reads no field and leaves the map's list as it was.
        dialogEnd(dialog, buttonIdCancel);
    } else if (id == buttonIdOk) {
        confirm(dialog, *s);
    } else if (id == samplesPrevious || id == samplesNext || id == samplesAdd ||
               id == samplesRemove) {
        // Moving on keeps what was typed; a field that is not valid keeps the sample shown.
        if (!readShown(dialog, *s)) {
            complain(dialog, u"At least one value is not valid");
            return 1;
        }
        // Adding count before the subtraction keeps the remainder from going negative: of three
        // samples, 0 goes back to (0 + 3 - 1) % 3 = 2, and Next takes 2 on to 0.
        if (id == samplesPrevious) s->shown = (s->shown + count - 1) % count;
        if (id == samplesNext) s->shown = (s->shown + 1) % count;
        if (id == samplesAdd) {
            if (count >= maxSamples) {
                complain(dialog, u"A map has 30 calibration samples at the most");
                return 1;
            }
            // The new sample starts at the pixel that was tapped, at the shown one's position.
            CalibrationSample added = s->working[static_cast<std::size_t>(s->shown)];
            added.mapPoint.scalars.wide[0] = s->selectedX;
            added.mapPoint.scalars.wide[1] = s->selectedY;
            s->working.push_back(added);
            // count was taken before the push, so it is the index of the sample just added.
            s->shown = count;
        }
        if (id == samplesRemove) {
            // The lower limit also protects the remainders above from a count of zero and the
            // first two indexes used in confirm.
            if (count <= 2) {
                complain(dialog, u"A map needs two calibration samples at least");
                return 1;
            }
            s->working.erase(s->working.begin() + s->shown);
            // count is still the size before the removal. Of four samples, removing index 3 shows
            // index 2, the new last one; removing index 1 keeps 1, where the next sample has moved
            // up.
            if (s->shown >= count - 1) s->shown = count - 2;
        }
        // The refused cases returned before this, so after a complaint the fields still show what
        // was typed.
        show(dialog, *s);
    }
    return 1;
}

// The pattern must take doubles only. A pattern with one number ignores b, and a line longer than
// 63 characters is cut.
std::u16string format(const char* pattern, double a, double b = 0) {
    char line[64];
    std::snprintf(line, sizeof line, pattern, a, b);
    return wide(line);
}

} // namespace

const PlatformDialogTemplate* samplesDialogTemplate() { return &dialogTemplate; }

// shown must be a valid index into samples. rms is set on every path, with the reason in place of
// the figure when there is none.
std::u16string residualText(const std::vector<CalibrationSample>& samples, int shown,
                            const std::string& projection, std::u16string* rms) {
    if (samples.size() < 3) {
        *rms = u"Two samples: no residuals";
        return u"";
    }
    std::string message;
    const auto model = georef::PictureModel::make(worldSamples(samples), projection, &message);
    // When the fit fails, the reason goes into the RMS line and the residual line says only that
    // there is no fit.
    if (model == nullptr) {
        *rms = fitMessage(message);
        return u"No fit";
    }
    *rms = format("RMS %.1f m, %.2f px", model->rmsMetres(), model->rmsPixels());
    const std::size_t i = static_cast<std::size_t>(shown);
    return format("Residual %.1f m, %.2f px", model->residualMetres()[i],
                  model->residuals()[i].pixels);
}

bool runSamplesDialog(PlatformWindow* owner, List* samples, std::vector<CalibrationSample> working,
                      const std::string& projection, std::int64_t selectedX,
                      std::int64_t selectedY) {
    Session s;
    // The list is only remembered here; the dialog edits the moved working vector.
    s.samples = samples;
    s.working = std::move(working);
    s.projection = projection;
    s.selectedX = selectedX;
    s.selectedY = selectedY;
    while (s.working.size() < 2) s.working.push_back(blankSample());
    // The session can live on this stack because dialogRun returns only after the dialog has
    // ended, with the value given to dialogEnd.
    return dialogRun(&dialogTemplate, owner, &procedure, reinterpret_cast<PlatformWord>(&s)) ==
           buttonIdOk;
}

} // namespace tavlo
