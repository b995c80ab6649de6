/*
 * Makes picture animations through an installed factory or, without one, through the action
 * registry, and takes an action off the scheduler's levels before its owner deletes it.
 */
#include "engine/picture_animation.h"

#include "engine/action_scheduler.h"
#include "engine/product_services.h"

namespace {

QVCPictureAnimationFactory g_Factory = nullptr;

} // namespace

void SetPictureAnimationFactory(QVCPictureAnimationFactory factory) {
    g_Factory = factory;
}

void ForgetScheduledAction(const QVCAction* action) {
    QVCActionScheduler* scheduler = Product().GetScheduler();
    if (scheduler == nullptr || action == nullptr) return;
    for (i32 i = 0; i < scheduler->GetLevelCount(); ++i)
        if (QVCActionLevel* level = scheduler->GetLevel(i)) level->Detach(action);
}

QVCPictureAnimationAction* CreatePictureAnimationAction() {
    if (g_Factory != nullptr) return g_Factory();
    QVCActionName type;
    type.m_Id = ActionRegistry().FindId(QVCString("playpics"));
    if (type.m_Id < 0) return nullptr;
    QVCAction* action = CreateActionByType(type);
    auto* animation = dynamic_cast<QVCPictureAnimationAction*>(action);
    // An action of some other class casts to null, so it is deleted here and the caller gets null.
    if (animation == nullptr) delete action;
    return animation;
}
