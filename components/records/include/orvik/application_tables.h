// The entry tables of the application's own performers, one set for the seven instances.
#pragma once

#include "kalmo.h"

namespace orvik {

// What the application writes and the framework fills in for the roles it plays: the
// controller and writer of logging, the application of control, the host of drawing, the
// sender and receiver of events, the controllers of sharing and passing, and the initiator
// and a participant of persistence.
struct ApplicationTables {
    LoggingControllerTable loggingController{};
    LoggingWriterTable loggingWriter{};
    ComponentCtrlAndConfApplicationTable application{};
    DrawingHostTable host{};
    EventDistributionSenderTable sender{};
    EventDistributionReceiverTable receiver{};
    DataTransportBySharingControllerTable sharingController{};
    DataTransportByPassingControllerTable passingController{};
    PersistenceInitiatorTable initiator{};
    PersistenceParticipantTable participant{};
};

} // namespace orvik
