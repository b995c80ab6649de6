#include "components/queued_action.h"

#include "engine/product.h"

i16 QueueActionCopy(QVCAction* copy, const QVCAction* source) {
    if (copy == nullptr) return 0;
    QVCProduct* product = GetApplication();
    if (product == nullptr || product->GetScheduler() == nullptr) {
        delete copy;
        return 0;
    }
    copy->CopySubscriptionsFrom(source);
    product->ScheduleAction(copy);
    product->PostRunActions();
    return 1;
}
