#pragma once

#include "components/data_manager.h"
#include "graphics/dib_handle.h"

#include <vector>

// "PictureList": a data manager whose items are pictures named in its record, one per unit of the
// arrangement's unit size; the selected item is framed. Item keys are the picture names.
class QVCPictureList : public QVCDataManager {
public:
    QVCPictureList();
    ~QVCPictureList() override;
    // The unit size (i16), the count (i16) and that many picture names.
    u16 Load(QVCStream* stream) override;
    u16 Attach(QVCCollage* collage) override;

    const QVCString& GetName(i32 index) const { return m_Names[static_cast<size_t>(index)]; }
    const QVCDibHandle* GetPicture(i32 index) const;

private:
    i32 m_Unit = 1;
    std::vector<QVCString> m_Names;
    std::vector<QVCDibHandle> m_Pictures;
};

QVCDataManager* CreatePictureList();
