#include "engine/picture_animation.h"

QVCPictureAnimationAction* CreatePictureAnimationAction() {
    QVCActionName type;
    type.m_Id = ActionRegistry().FindId(QVCString("playpics"));
    if (type.m_Id < 0) return nullptr;
    QVCAction* action = CreateActionByType(type);
    auto* animation = dynamic_cast<QVCPictureAnimationAction*>(action);
    if (animation == nullptr) delete action;
    return animation;
}
