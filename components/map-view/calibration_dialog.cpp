// The dialog "Change Calibration Sample" (resource 200) and storing a calibration.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "angle_text.h"
#include "calibration_dialog.h"
#include "decoration_text.h"
#include "fitted_model.h"
#include "samples_dialog.h"
#include "georef/sample_list.h"
#include "orvik/text.h"
#include "platform/controls.h"
#include "platform/modal.h"
#include "platform/system.h"
#include "view_state.h"
#include "world_model.h"

namespace tavlo {
namespace {

// Lets the user edit the first two calibration samples of a map and writes them to the map's
// sample list once they are confirmed. openCalibrationDialog finds the map and its samples, copies
// two of them into a Dialog on its own stack and runs the modal box; dialogProcedure gets that
// Dialog back through the window's user data and sends each click to its handler. The fields show
// one working copy at a time, so readFields has to bring them back before the shown sample
// changes, the full list opens or OK stores. storeCalibration stands apart and reports the front
// map's item as modified under the name "calibration".
const PlatformDialogItem dialogItems[] = {
    {dialogItemStatic, -1, u"No.", 5, 5, 20, 10, 0},
    {dialogItemRadio, calibrationSample1, u"1", 30, 4, 22, 11, controlGroupStart},
    {dialogItemRadio, calibrationSample2, u"2", 56, 4, 22, 11, 0},
    {dialogItemButton, samplesMore, u"All...", 82, 3, 47, 12, 0},
    {dialogItemStatic, -1, u"Map", 5, 19, 40, 10, 0},
    {dialogItemStatic, -1, u"X:", 5, 33, 12, 10, 0},
    {dialogItemEdit, calibrationMapX, u"", 18, 31, 44, 12, controlDigitsOnly},
    {dialogItemStatic, -1, u"Y:", 68, 33, 12, 10, 0},
    {dialogItemEdit, calibrationMapY, u"", 81, 31, 48, 12, controlDigitsOnly},
    {dialogItemButton, calibrationMapByPlace, u"Set to Selected Position", 5, 47, 124, 14, 0},
    {dialogItemStatic, -1, u"World", 5, 65, 40, 10, 0},
    {dialogItemStatic, -1, u"Longitude:", 5, 79, 44, 10, 0},
    {dialogItemEdit, calibrationLongitude, u"", 50, 77, 79, 12, 0},
    {dialogItemStatic, -1, u"Latitude:", 5, 93, 44, 10, 0},
    {dialogItemEdit, calibrationLatitude, u"", 50, 91, 79, 12, 0},
    {dialogItemButton, calibrationWorldByDevice, u"Set to GPS Position", 5, 106, 124, 14, 0},
    {dialogItemButton, buttonIdOk, u"OK", 5, 122, 60, 13, controlDefault},
    {dialogItemButton, buttonIdCancel, u"Cancel", 69, 122, 60, 13, 0},
};

// The item count comes from the array, so a new row needs no change here. The height does: the
// buttons end at 122 + 13 = 135 of 137 units.
const PlatformDialogTemplate dialogTemplate = {
    u"Change Calibration Sample",
    134,
    137,
    u"System",
    8,
    dialogItems,
    static_cast<int>(sizeof dialogItems / sizeof dialogItems[0]),
};

// Lives on the stack of openCalibrationDialog and is reached by pointer from the window, so it is
// valid just as long as dialogRun has not returned.
struct Dialog {
    ViewState* state;
    // Borrowed from the map entry, not owned. Until a confirmation the edits stay in the working
    // copies, so Cancel has nothing to undo.
    List* samples;
    std::string projection; // of a map drawn in one, for the fit of three or more samples
    CalibrationSample working[2];
    // Index into working of the sample the fields now show; readFields results go to this one.
    int shown; // 0 or 1
    // The picture column and row under the point the dialog was opened for, ready for "Set to
    // Selected Position".
    std::int64_t selectedX, selectedY;
};

// One dialog at a time, on the user-interface thread.
Dialog* openDialog = nullptr;

void debugLine(const char* text) { systemDebugOutput(orvik::text::toUtf16(text).c_str()); }

void setText(PlatformWindow* dialog, int id, const std::u16string& text) {
    dialogSetItemText(dialog, id, text.c_str());
}

// Reads at most what fits in 64 units, the final zero included. The buffer starts zeroed, so a
// field that delivers nothing reads as an empty text, which parsePixel then refuses.
std::u16string getText(PlatformWindow* dialog, int id) {
    char16_t buffer[64] = {};
    dialogGetItemText(dialog, id, buffer, 64);
    return buffer;
}

void fillMap(PlatformWindow* dialog, const CalibrationSample& sample) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld",
                  static_cast<long long>(sample.mapPoint.scalars.wide[0]));
    setText(dialog, calibrationMapX, orvik::text::toUtf16(text));
    std::snprintf(text, sizeof text, "%lld",
                  static_cast<long long>(sample.mapPoint.scalars.wide[1]));
    setText(dialog, calibrationMapY, orvik::text::toUtf16(text));
}

// The fields get the truncated text of formatAngle, while the debug lines carry the full world
// units. A hundredth of a second is about 5.0e10 units (2^54 / 360000), so what readFields later
// takes from the text is exact only to that step.
void fillWorld(PlatformWindow* dialog, const CalibrationSample& sample) {
    const std::int64_t lon = sample.worldPoint.scalars.wide[0];
    const std::int64_t lat = sample.worldPoint.scalars.wide[1];
    char line[48];
    std::snprintf(line, sizeof line, "lon = %lld\n", static_cast<long long>(lon));
    debugLine(line);
    std::snprintf(line, sizeof line, "lat = %lld\n", static_cast<long long>(lat));
    debugLine(line);
    setText(dialog, calibrationLongitude, formatAngle(lon, AngleAxis::longitude));
    setText(dialog, calibrationLatitude, formatAngle(lat, AngleAxis::latitude));
}

// Makes a sample the shown one. It overwrites all four fields, so text typed for the previous
// sample must have been read before this is called.
void show(PlatformWindow* dialog, Dialog& d, int which) {
    d.shown = which;
    dialogCheckRadio(dialog, calibrationSample1, calibrationSample2,
                     which == 0 ? calibrationSample1 : calibrationSample2);
    fillMap(dialog, d.working[which]);
    fillWorld(dialog, d.working[which]);
}

void reportDigit(void*, int digit) {
    char line[32];
    std::snprintf(line, sizeof line, "extract = %d\n", digit);
    debugLine(line);
}

// Reads the four fields in order and stores each as soon as it parses. On a bad latitude, for
// instance, X, Y and longitude are already in the sample; the texts stay on screen, and the next
// successful read writes all four again.
bool readFields(PlatformWindow* dialog, CalibrationSample& sample) {
    std::int64_t x = 0, y = 0, lon = 0, lat = 0;
    if (!parsePixel(getText(dialog, calibrationMapX), &x)) return false;
    sample.mapPoint.scalars.wide[0] = x;
    if (!parsePixel(getText(dialog, calibrationMapY), &y)) return false;
    sample.mapPoint.scalars.wide[1] = y;
    const std::u16string lonText = getText(dialog, calibrationLongitude);
    if (!parseAngle(lonText.c_str(), static_cast<int>(lonText.size()), AngleAxis::longitude, &lon,
                    &reportDigit, nullptr))
        return false;
    sample.worldPoint.scalars.wide[0] = lon;
    const std::u16string latText = getText(dialog, calibrationLatitude);
    if (!parseAngle(latText.c_str(), static_cast<int>(latText.size()), AngleAxis::latitude, &lat,
                    &reportDigit, nullptr))
        return false;
    sample.worldPoint.scalars.wide[1] = lat;
    return true;
}

// Changes the shown sample, but only once the fields of the present one are valid, because they
// are the sole place where typed text is held.
void switchTo(PlatformWindow* dialog, Dialog& d, int which) {
    // A click on the sample already shown sets the radio mark again and leaves the fields alone,
    // so unread typing is not replaced by the working copy.
    if (d.shown == which) {
        dialogCheckRadio(dialog, calibrationSample1, calibrationSample2,
                         which == 0 ? calibrationSample1 : calibrationSample2);
        return;
    }
    if (!readFields(dialog, d.working[d.shown])) {
        complain(dialog, u"At least one value is not valid");
        // The switch is refused, so the mark goes back to the sample whose fields are still on
        // screen.
        dialogCheckRadio(dialog, calibrationSample1, calibrationSample2,
                         d.shown == 0 ? calibrationSample1 : calibrationSample2);
        return;
    }
    show(dialog, d, which);
}

// Takes the world point of the shown sample from the first entry of the "database:/lai" query.
// Without an entry or a position, the sample and its fields stay as they are.
void fromDevice(PlatformWindow* dialog, Dialog& d) {
    KalmoWord query = -1;
    KalmoWord* items = nullptr;
    int count = 0;
    Performer* component = d.state->component;
    if (componentDataTransportBySharingOpen(component, "database:/lai", &query, &items, &count) !=
        0) {
        // The item array belongs to this function on both paths; free accepts null.
        std::free(items);
        return;
    }
    bool copied = false;
    if (count > 0 && items != nullptr) {
        void* data = nullptr;
        int size = 0;
        DatabaseReleaseRoutine release = nullptr;
        if (componentDataTransportBySharingAccess(
                component, items[0], 0, reinterpret_cast<KalmoWord>(&data),
                reinterpret_cast<KalmoWord>(&size), reinterpret_cast<KalmoWord>(&release)) == 0 &&
            data != nullptr) {
            const auto* lai = static_cast<LaiPayload*>(data);
            if (lai->position != nullptr) {
                // The position is copied while the record is still held, because release may end
                // the life of the data that lai points into.
                geometryAssign(&d.working[d.shown].worldPoint.header, &lai->position->header);
                copied = true;
            }
            if (release != nullptr) release(data);
        }
    }
    std::free(items);
    componentDataTransportBySharingClose(component, query);
    if (!copied) return;
    debugLine("TAVLO_ID_WORLDBYPOSDEV 2\n");
    // Only the world fields are refilled, so a column or row typed but not yet read survives.
    fillWorld(dialog, d.working[d.shown]);
}

// Every sample in the dialog "Calibration Samples"; its OK stores them and ends this dialog too.
void allSamples(PlatformWindow* dialog, Dialog& d) {
    // The other dialog works on a copy of all samples, so what is typed here has to be read first
    // or it would be missing there.
    if (!readFields(dialog, d.working[d.shown])) {
        complain(dialog, u"At least one value is not valid");
        return;
    }
    std::vector<CalibrationSample> working;
    for (ListIndex at = listCreateIndex(d.samples, 1); at != nullptr; listIndexInc(&at))
        working.push_back(*reinterpret_cast<const CalibrationSample*>(listAt(d.samples, at)));
    // The edited pair takes the first two places. From a list of five, places 0 and 1 come from
    // this dialog and 2 to 4 from the list; a list of one gets its second sample appended.
    for (std::size_t k = 0; k < 2; ++k) {
        if (k < working.size()) working[k] = d.working[k];
        else working.push_back(d.working[k]);
    }
    if (runSamplesDialog(dialog, d.samples, std::move(working), d.projection, d.selectedX,
                         d.selectedY))
        dialogEnd(dialog, buttonIdOk);
}

// Checks the edited pair together with the samples not shown, and only then writes to the map's
// list. A refusal leaves the list untouched and the dialog open.
void confirm(PlatformWindow* dialog, Dialog& d) {
    if (!readFields(dialog, d.working[d.shown])) {
        complain(dialog, u"At least one value is not valid");
        return;
    }
    if (georef::usesFittedModel(static_cast<std::size_t>(listLen(d.samples)), d.projection)) {
        // Samples fitted together: the two shown here need not differ in both X and Y, but
        // all of them must not lie on one line.
        std::vector<georef::WorldSample> samples = georef::worldSamplesOf(d.samples);
        // The stored samples with the edited pair put in their first two places, so the trial fit
        // judges the set as it would be after storing.
        for (int k = 0; k < 2; ++k) {
            const CalibrationSample& w = d.working[k];
            samples[k] =
                georef::WorldSample{static_cast<double>(w.mapPoint.scalars.wide[0]),
                                    static_cast<double>(w.mapPoint.scalars.wide[1]),
                                    w.worldPoint.scalars.wide[0], w.worldPoint.scalars.wide[1]};
        }
        std::string message;
        // The model is built only to learn whether the fit succeeds; it is dropped at once, and
        // message says why it failed.
        if (georef::PictureModel::make(samples, d.projection, &message) == nullptr) {
            complain(dialog, fitMessage(message).c_str());
            return;
        }
    } else if (!samplesDiffer(d.working[0], d.working[1])) {
        complain(dialog, u"The X and/or Y values of the calibration samples are equal");
        return;
    }
    // The points are assigned into the existing samples, so the list keeps its length and its
    // sample objects. A null entry is skipped but still counts, which keeps k in step with the
    // list position.
    int k = 0;
    for (ListIndex at = listCreateIndex(d.samples, 1); at != nullptr && k < 2;
         listIndexInc(&at), ++k) {
        auto* sample = reinterpret_cast<CalibrationSample*>(listAt(d.samples, at));
        if (sample == nullptr) continue;
        geometryAssign(&sample->mapPoint.header, &d.working[k].mapPoint.header);
        geometryAssign(&sample->worldPoint.header, &d.working[k].worldPoint.header);
    }
    dialogEnd(dialog, buttonIdOk);
}

// Returns 1 for a message it has dealt with and 0 for one left to the default handling. Each
// command is answered with 1 once the Dialog is known, even if nothing is done for it.
PlatformWord dialogProcedure(PlatformWindow* dialog, unsigned message, PlatformWord first,
                             PlatformWord second) {
    if (message == messageInitDialog) {
        // The last argument of dialogRun arrives here; it is put into the window's user data
        // because later messages do not carry it.
        auto* d = reinterpret_cast<Dialog*>(second);
        windowSetUserData(dialog, second);
        show(dialog, *d, 0);
        return 1;
    }
    if (message != messageCommand) return 0;
    auto* d = reinterpret_cast<Dialog*>(windowGetUserData(dialog));
    // A command may come before the user data is set, and then there is no Dialog to act on.
    if (d == nullptr) return 0;
    // The low 16 bits hold the control and the next 16 the notification: 0x000000C9 gives id 201
    // and code 0.
    const int id = static_cast<int>(first & 0xFFFF);
    const unsigned code = static_cast<unsigned>((first >> 16) & 0xFFFF);
    if (code != commandClicked) return 1;
    switch (id) {
    case buttonIdOk:
        debugLine("IDOK\n");
        confirm(dialog, *d);
        return 1;
    case buttonIdCancel:
        debugLine("IDCANCEL\n");
        dialogEnd(dialog, buttonIdCancel);
        return 1;
    case calibrationMapByPlace:
        debugLine("TAVLO_ID_MAPBYPLACE\n");
        // The pixel goes into the working copy as well as the fields, and the typed longitude and
        // latitude are left as they stand.
        d->working[d->shown].mapPoint.scalars.wide[0] = d->selectedX;
        d->working[d->shown].mapPoint.scalars.wide[1] = d->selectedY;
        fillMap(dialog, d->working[d->shown]);
        return 1;
    case calibrationWorldByDevice:
        debugLine("TAVLO_ID_WORLDBYPOSDEV\n");
        fromDevice(dialog, *d);
        return 1;
    case samplesMore: allSamples(dialog, *d); return 1;
    case calibrationSample1:
        debugLine("TAVLO_ID_CALSAMPLE1\n");
        switchTo(dialog, *d, 0);
        return 1;
    case calibrationSample2:
        debugLine("TAVLO_ID_CALSAMPLE2\n");
        switchTo(dialog, *d, 1);
        return 1;
    default: debugLine("default\n"); return 1;
    }
}

} // namespace

// Eighteen digits are the limit because 999999999999999999 still fits into 64 signed bits, so the
// sum cannot overflow. "042" gives 42; an empty text, a sign or a space gives false, and *value is
// then unchanged.
bool parsePixel(const std::u16string& text, std::int64_t* value) {
    if (text.empty() || text.size() > 18) return false;
    std::int64_t v = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return false;
        v = v * 10 + (c - u'0');
    }
    *value = v;
    return true;
}

// Only the picture points are compared: (10, 20) and (10, 90) are refused because X is equal,
// whatever their world points are.
bool samplesDiffer(const CalibrationSample& a, const CalibrationSample& b) {
    return a.mapPoint.scalars.wide[0] != b.mapPoint.scalars.wide[0] &&
           a.mapPoint.scalars.wide[1] != b.mapPoint.scalars.wide[1];
}

const PlatformDialogTemplate* calibrationDialogTemplate() { return &dialogTemplate; }

void complain(PlatformWindow* dialog, const char16_t* text) {
    messageBeep(beepExclamation);
    messageBoxShow(dialog, text, u"Error", messageBoxOk | messageBoxIconExclamation);
}

std::u16string fitMessage(std::string message) {
    // In ASCII a small letter lies 32 above its capital, so 'a' (97) becomes 'A' (65). An empty
    // message or one starting with another character passes unchanged.
    if (!message.empty() && message[0] >= 'a' && message[0] <= 'z')
        message[0] = static_cast<char>(message[0] - 32);
    return orvik::text::toUtf16(message.c_str());
}

// Returns kalmoUnavailable while a dialog is open and kalmoNotFound when the item's entry has no
// samples. No map under the point gives 0, as does a dialog that ran, whether by OK or Cancel.
int openCalibrationDialog(ViewState& state, KalmoWord item, int x, int y) {
    if (openDialog != nullptr) return kalmoUnavailable;
    Dialog d{};
    d.state = &state;
    const KalmoWord own = matchingMapItem(state, item);
    {
        // The lock covers only the look at the entries. It is given back before dialogRun, which
        // lasts as long as the user takes.
        ViewLock lock(state);
        MapEntry* under =
            mapUnderPoint(state, x, y, readInt(state, config::tavloSelectionWithoutMap) != 0);
        if (under == nullptr) return 0;
        WorldRect rect;
        std::int64_t fx = 0, fy = 0, wx = 0, wy = 0;
        // Units per pixel must be positive, since the next lines divide by them.
        if (!mapGeometry(state, *under, &rect, &fx, &fy) || fx <= 0 || fy <= 0 ||
            !worldOfDisplay(state.frame, x, y, &wx, &wy))
            return 0;
        // World distance from the map's edge divided by units per pixel: with x0 = 1000, fx = 50
        // and wx = 1275 the column is 5, the fraction dropped.
        d.selectedX = (wx - rect.x0) / fx;
        d.selectedY = (wy - rect.y0) / fy;
        // The samples are those of the entry found for the item, while the selected pixel was
        // computed on the map under the point.
        MapEntry* entry = mapEntryOfItem(state, own);
        if (entry == nullptr || entry->samples == nullptr) return kalmoNotFound;
        d.samples = entry->samples;
        if (entry->fitted != nullptr) d.projection = entry->fitted->projection;
    }
    int k = 0;
    for (ListIndex at = listCreateIndex(d.samples, 1); at != nullptr && k < 2;
         listIndexInc(&at), ++k) {
        const auto* sample = reinterpret_cast<const CalibrationSample*>(listAt(d.samples, at));
        if (sample != nullptr) d.working[k] = *sample;
    }
    // k goes on from where the copying stopped, so with one stored sample only working[1] is set
    // up here. Its points need a kind and type before they can be filled or assigned.
    for (; k < 2; ++k) {
        geometryInitObject(&d.working[k].mapPoint.header, geometryKindPoint, geometryTypeMap);
        geometryInitObject(&d.working[k].worldPoint.header, geometryKindPoint, geometryTypeWorld);
    }
    // Marks the dialog open for the length of the modal loop, so a second request made from within
    // it is turned away.
    openDialog = &d;
    dialogRun(&dialogTemplate, state.window, &dialogProcedure, reinterpret_cast<PlatformWord>(&d));
    openDialog = nullptr;
    return 0;
}

// Tells the Database side that the front map's calibration has changed, and remembers that map's
// source as the one to show in full.
void storeCalibration(ViewState& state) {
    KalmoWord item = 0;
    {
        ViewLock lock(state);
        if (MapEntry* front = mapUnderPoint(state, 0, 0, true)) {
            item = front->item;
            const MapPayload* payload = front->payload;
            if (payload != nullptr && payload->source != nullptr)
                state.fullViewSource = payload->source;
        }
    }
    // Called after the lock is released, and also when no map was found, in which case item is 0.
    componentDataTransportBySharingModify(state.component, item,
                                          reinterpret_cast<KalmoWord>("calibration"), 0, 0);
}

} // namespace tavlo
