// The Receiver dialog: its template, filling it from the settings in use, and OK.
#include "receiver_dialog.h"

#include <iterator>
#include <string>
#include <vector>

#include "orvik/text.h"
#include "platform/controls.h"
#include "platform/serial.h"
#include "positioning/serial_settings.h"
#include "receiver_choices.h"
#include "shell.h"

namespace orvik {
namespace {

using nimbra::receiverBaudRates;
// Runs a modal dialog that edits the positioning plug-in's settings. Opening it parses the current
// text into a Dialog record on the stack and passes the record's address through dialogRun; the
// init message stores that address as the window's user data, where later commands find it. The
// controls are filled from the record once, and clicks change only the controls and the device
// counter until OK reads the controls back and sets confirmed. Only then is the text rebuilt,
// handed over and saved.
constexpr int baudRateCount = static_cast<int>(std::size(receiverBaudRates));
// One radio button for each rate, then Auto.
static_assert(receiverBaudAuto == receiverBaudFirst + baudRateCount);

// Within a radio group the ids run on without a gap in the order of the values they stand for,
// since fill adds a value to the first id and read takes an index back. The baud labels must keep
// the order of receiverBaudRates: the assertion above checks only their number.
const PlatformDialogItem dialogItems[] = {
    {dialogItemStatic, -1, u"Source:", 5, 6, 40, 10, 0},
    {dialogItemRadio, receiverSourceSerial, u"Serial", 46, 5, 36, 11, controlGroupStart},
    {dialogItemRadio, receiverSourceGpsd, u"gpsd", 84, 5, 34, 11, 0},
    {dialogItemRadio, receiverSourceTcp, u"TCP", 120, 5, 30, 11, 0},
    {dialogItemRadio, receiverSourceUdp, u"UDP", 152, 5, 30, 11, 0},
    {dialogItemStatic, -1, u"Device or address:", 5, 20, 80, 10, 0},
    {dialogItemEdit, receiverWhere, u"", 5, 31, 150, 12, 0},
    {dialogItemButton, receiverNextDevice, u"Next", 158, 31, 37, 12, 0},
    {dialogItemStatic, -1, u"Baud rate:", 5, 49, 60, 10, 0},
    {dialogItemRadio, receiverBaudFirst, u"4800", 5, 60, 40, 11, controlGroupStart},
    {dialogItemRadio, receiverBaudFirst + 1, u"9600", 47, 60, 40, 11, 0},
    {dialogItemRadio, receiverBaudFirst + 2, u"19200", 89, 60, 46, 11, 0},
    {dialogItemRadio, receiverBaudFirst + 3, u"38400", 137, 60, 46, 11, 0},
    {dialogItemRadio, receiverBaudFirst + 4, u"57600", 5, 72, 46, 11, 0},
    {dialogItemRadio, receiverBaudFirst + 5, u"115200", 53, 72, 52, 11, 0},
    {dialogItemRadio, receiverBaudAuto, u"Auto", 107, 72, 40, 11, 0},
    {dialogItemStatic, -1, u"Parity:", 5, 88, 40, 10, 0},
    {dialogItemRadio, receiverParityNone, u"None", 56, 87, 32, 11, controlGroupStart},
    {dialogItemRadio, receiverParityNone + 1, u"Odd", 90, 87, 30, 11, 0},
    {dialogItemRadio, receiverParityNone + 2, u"Even", 122, 87, 32, 11, 0},
    {dialogItemStatic, -1, u"Data bits:", 5, 101, 48, 10, 0},
    {dialogItemRadio, receiverDataBits7, u"7", 56, 100, 22, 11, controlGroupStart},
    {dialogItemRadio, receiverDataBits8, u"8", 80, 100, 22, 11, 0},
    {dialogItemStatic, -1, u"Stop bits:", 5, 114, 48, 10, 0},
    {dialogItemRadio, receiverStopBits1, u"1", 56, 113, 22, 11, controlGroupStart},
    {dialogItemRadio, receiverStopBits2, u"2", 80, 113, 22, 11, 0},
    {dialogItemStatic, -1, u"Flow control:", 5, 127, 50, 10, 0},
    {dialogItemRadio, receiverFlowNone, u"None", 56, 126, 32, 11, controlGroupStart},
    {dialogItemRadio, receiverFlowNone + 1, u"Hardware", 90, 126, 50, 11, 0},
    {dialogItemRadio, receiverFlowNone + 2, u"Software", 142, 126, 52, 11, 0},
    {dialogItemButton, buttonIdOk, u"OK", 5, 143, 60, 13, controlDefault},
    {dialogItemButton, buttonIdCancel, u"Cancel", 69, 143, 60, 13, 0},
};

const PlatformDialogTemplate dialogTemplate = {
    u"Receiver",
    200,
    160,
    u"System",
    8,
    dialogItems,
    static_cast<int>(sizeof dialogItems / sizeof dialogItems[0]),
};

// Shared by the opener and the dialog procedure: nextDevice counts the presses of Next, and
// confirmed stays false unless OK was clicked.
struct Dialog {
    ReceiverChoices choices;
    std::vector<std::string> devices;
    std::size_t nextDevice = 0;
    bool confirmed = false;
};

// A failure gives an empty folder name; the listing then finds no links and adds just COM1: after
// the devices.
std::string portsFolder() {
    char folder[4096];
    return serialPortsFolder(folder, sizeof folder) < 0 ? std::string() : std::string(folder);
}

std::string whereText(PlatformWindow* dialog) {
    char16_t buffer[512] = {};
    dialogGetItemText(dialog, receiverWhere, buffer, 512);
    return orvik::text::toUtf8(buffer);
}

// Gives the index in the group, not the id: with 422 checked and first 420 the answer is 2. The
// fallback is either a default or, as -1, a sign that nothing is checked.
int checkedOf(PlatformWindow* dialog, int first, int count, int fallback) {
    for (int i = 0; i < count; ++i) {
        if (dialogIsChecked(dialog, first + i)) return i;
    }
    return fallback;
}

void fill(PlatformWindow* dialog, const ReceiverChoices& c) {
    // The enumerators of ReceiverSource follow the ids: tcp is 2, and 401 + 2 is
    // receiverSourceTcp.
    dialogCheckRadio(dialog, receiverSourceSerial, receiverSourceUdp,
                     receiverSourceSerial + static_cast<int>(c.source));
    dialogSetItemText(dialog, receiverWhere, orvik::text::toUtf16(c.where).c_str());
    // Auto stands unless a listed rate matches, so a rate without a button shows as Auto too; OK
    // then turns autobaud on and keeps that rate.
    int baud = receiverBaudAuto;
    if (!c.autobaud) {
        for (int i = 0; i < baudRateCount; ++i) {
            if (receiverBaudRates[i] == c.baudrate) baud = receiverBaudFirst + i;
        }
    }
    dialogCheckRadio(dialog, receiverBaudFirst, receiverBaudAuto, baud);
    dialogCheckRadio(dialog, receiverParityNone, receiverParityNone + 2,
                     receiverParityNone + c.parity);
    dialogCheckRadio(dialog, receiverDataBits7, receiverDataBits8,
                     c.databits == 7 ? receiverDataBits7 : receiverDataBits8);
    dialogCheckRadio(dialog, receiverStopBits1, receiverStopBits2,
                     c.stopbits == 0 ? receiverStopBits1 : receiverStopBits2);
    dialogCheckRadio(dialog, receiverFlowNone, receiverFlowNone + 2,
                     receiverFlowNone + c.flowControl);
}

ReceiverChoices read(PlatformWindow* dialog, const ReceiverChoices& before) {
    ReceiverChoices c = before;
    c.source = static_cast<ReceiverSource>(checkedOf(dialog, receiverSourceSerial, 4, 0));
    c.where = whereText(dialog);
    // The count takes in Auto, whose index is baudRateCount; -1 for nothing checked leaves
    // autobaud false and the rate as it was.
    const int baud = checkedOf(dialog, receiverBaudFirst, baudRateCount + 1, -1);
    c.autobaud = baud == baudRateCount;
    // Auto starts its hunt at the rate last in use.
    if (baud >= 0 && baud < baudRateCount) c.baudrate = receiverBaudRates[baud];
    c.parity = checkedOf(dialog, receiverParityNone, 3, 0);
    c.databits = dialogIsChecked(dialog, receiverDataBits7) ? 7 : 8;
    c.stopbits = dialogIsChecked(dialog, receiverStopBits2) ? 2 : 0;
    c.flowControl = checkedOf(dialog, receiverFlowNone, 3, 0);
    return c;
}

PlatformWord dialogProcedure(PlatformWindow* dialog, unsigned message, PlatformWord first,
                             PlatformWord second) {
    if (message == messageInitDialog) {
        windowSetUserData(dialog, second);
        fill(dialog, reinterpret_cast<Dialog*>(second)->choices);
        return 1;
    }
    if (message != messageCommand) return 0;
    auto* d = reinterpret_cast<Dialog*>(windowGetUserData(dialog));
    // A command that comes before the init message has no Dialog to work on.
    if (d == nullptr) return 0;
    // The low 16 bits carry the item's id and the next 16 the notification; a notification other
    // than a click is answered without acting on it.
    const int id = static_cast<int>(first & 0xFFFF);
    if (static_cast<unsigned>((first >> 16) & 0xFFFF) != commandClicked) return 1;
    switch (id) {
    case buttonIdOk:
        d->choices = read(dialog, d->choices);
        d->confirmed = true;
        dialogEnd(dialog, buttonIdOk);
        return 1;
    case buttonIdCancel: dialogEnd(dialog, buttonIdCancel); return 1;
    case receiverNextDevice:
        if (!d->devices.empty()) {
            // The count only grows and the remainder wraps it: with three devices the presses show
            // 0, 1, 2 and then 0 again.
            const std::string& device = d->devices[d->nextDevice++ % d->devices.size()];
            dialogSetItemText(dialog, receiverWhere, orvik::text::toUtf16(device).c_str());
            // A listed name is a serial device, so the source goes to Serial with it; under TCP
            // the same text would be read as an address.
            dialogCheckRadio(dialog, receiverSourceSerial, receiverSourceUdp, receiverSourceSerial);
        }
        return 1;
    default: break;
    }
    // The template's radio buttons do not check themselves: each group is checked here.
    struct Group {
        int first, last;
    };
    constexpr Group groups[] = {
        {receiverSourceSerial, receiverSourceUdp},    {receiverBaudFirst, receiverBaudAuto},
        {receiverParityNone, receiverParityNone + 2}, {receiverDataBits7, receiverDataBits8},
        {receiverStopBits1, receiverStopBits2},       {receiverFlowNone, receiverFlowNone + 2}};
    for (const Group& group : groups) {
        // Id 431 falls within 430 to 432, so it is checked and its neighbours are cleared. The
        // ranges do not overlap, so one group at most answers.
        if (id >= group.first && id <= group.last) {
            dialogCheckRadio(dialog, group.first, group.last, id);
            return 1;
        }
    }
    return 0;
}

} // namespace

const PlatformDialogTemplate* receiverDialogTemplate() { return &dialogTemplate; }

int openReceiverDialog() {
    const auto* control =
        reinterpret_cast<const char*>(getConfig(componentPositioning, config::nimbraControl));
    Dialog d;
    d.choices = choicesOfControl(control != nullptr ? control : "");
    d.devices = serialDevicesPresent("/", portsFolder());
    // The procedure works on d through its address, so d must outlive the dialog: dialogRun has to
    // return only once the dialog has ended.
    dialogRun(&dialogTemplate, shell().window, &dialogProcedure,
              reinterpret_cast<PlatformWord>(&d));
    // Leaving by any way but OK changes neither the settings nor the profile.
    if (!d.confirmed) return kalmoOk;
    // A named string keeps the pointer valid through putConfig and the save after it.
    const std::string text = controlOfChoices(d.choices);
    putConfig(componentPositioning, config::nimbraControl,
              reinterpret_cast<KalmoWord>(text.c_str()));
    // Kept at once, not only at the end of the session.
    saveProfile();
    return kalmoOk;
}

} // namespace orvik
