/*
 * Ties the names found in streams to the functions that create display objects, data managers and
 * arrangements. It has to run before objects are loaded by these names: a collage, for one, fails
 * to load when its data manager or arrangement can't be created.
 */
#include "components/component_names.h"

#include "components/arrangement.h"
#include "components/buttons.h"
#include "components/caret_manager.h"
#include "components/collage.h"
#include "components/collage_button.h"
#include "components/group_collage.h"
#include "components/picture_list.h"
#include "components/edit_box.h"
#include "components/radio_group.h"
#include "foundation/registry.h"

void RegisterComponentNames() {
    static bool done = false;
    if (done) return;
    // Set before the work starts, so a repeated call leaves the hotspot factory and the caret
    // manager as they are.
    done = true;
    // Static, so that the registration objects last beyond this call; plain locals would be
    // destroyed on return.
    static const QVCDisplayClassRegistration collage("Collage", ToAnyFunction(&CreateCollage), nullptr);
    static const QVCDisplayClassRegistration repeating("RepeatingButton", ToAnyFunction(&CreateRepeatingButton),
                                                       nullptr);
    static const QVCDisplayClassRegistration button("CollageButton", ToAnyFunction(&CreateCollageButton), nullptr);
    static const QVCDisplayClassRegistration groupCollage("GroupCollage", ToAnyFunction(&CreateGroupCollage),
                                                          nullptr);
    static const QVCDisplayClassRegistration edit("EditBox", ToAnyFunction(&CreateEditBox), nullptr);
    static const QVCDisplayClassRegistration group("RadioGroup", ToAnyFunction(&CreateRadioGroup), nullptr);
    static const QVCDisplayClassRegistration radio("RadioButton", ToAnyFunction(&CreateRadioButton), nullptr);
    SetHotspotFactory(&CreateRollHotspot);
    RegisterEditCaretManager();
    static const QVCDataManagerRegistration pictures("PictureList", ToAnyFunction(&CreatePictureList));
    static const QVCArrangementRegistration standard("Standard", ToAnyFunction(&CreateStandardArrangement));
}
