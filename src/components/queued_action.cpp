/*
 * Takes over a finished copy of an action: gives it the source's watchers and queues it, or
 * deletes it without a scheduler.
 */
#include "components/queued_action.h"

#include "engine/action_scheduler.h"
#include "engine/product_services.h"

i16 QueueActionCopy(QVCAction* copy, const QVCAction* source) {
    if (copy == nullptr) return 0;
    if (Product().GetScheduler() == nullptr) {
        delete copy;
        return 0;
    }
    copy->CopySubscriptionsFrom(source);
    ScheduleAction(copy);
    PostRunActions();
    return 1;
}
