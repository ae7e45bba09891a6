#include "Engine/Render/Texture.h"

#include "Platform/D3D9/D3D9.h"

void teTextureBase::ReleaseData()
{
    if (!IsLoaded() || !m_texture)
        return;
    if (m_ownsData)
        m_texture->Release();
    m_texture = nullptr;
    m_dataBegin = nullptr;
    m_dataCursor = nullptr;
    m_size = 0;
}

void teTextureBase::ResetState()
{
    m_state = 0;
    m_file = nullptr;
    m_name.clear();
    m_hasName = false;
    m_references = 0;
    m_dataBegin = nullptr;
    m_dataCursor = nullptr;
    m_size = 0;
    m_texture = nullptr;
    m_fileMode = true;
    m_mark = false;
    m_memoryBacked = false;
    m_com = false;
    m_ownsData = false;
}

void teTextureBase::Adopt(const std::wstring& name, IDirect3DBaseTexture9* texture, unsigned size, bool ownsData,
                          bool fileMode)
{
    if (m_state != 0 && m_state != 2 && m_state != -1)
        return;
    m_texture = texture;
    m_dataBegin = texture;
    m_dataCursor = texture;
    m_state = 1;
    m_memoryBacked = true;
    m_com = true;
    m_ownsData = ownsData;
    m_fileMode = fileMode;
    m_size = size;
    m_mark = false;
    SetName(name);
}
