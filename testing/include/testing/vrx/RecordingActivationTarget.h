#pragma once
// A parameter activation target that records every call: the operation, the
// parameter's name and the values handed over (numbers widened to double,
// pointers as they came).

#include <string>
#include <vector>

#include "vrx/devices/effects/ParameterActivation.h"
#include "vrx/objects/UString.h"

namespace cgtest {

struct ActivationCall {
    std::string operation;
    std::wstring parameter;
    std::vector<double> values;
    std::vector<const void*> pointers;
    unsigned int count = 0;
};

class RecordingActivationTarget : public VRX::Devices::IParameterActivationTarget {
public:
    using AParameter = VRX::Devices::AParameter;
    template <class T>
    using vec2 = VRX::vec2<T>;
    template <class T>
    using vec3 = VRX::vec3<T>;
    template <class T>
    using vec4 = VRX::vec4<T>;
    template <class T>
    using mat4 = VRX::mat4<T>;

    std::vector<ActivationCall> calls;

    void ActivateBool(P p, const bool& v) override { Add("Bool", p, {double(v)}); }
    void ActivateBoolArray(P p, const bool* v, unsigned int n) override { Array("BoolArray", p, v, n, 1); }
    void ActivateInt(P p, const int& v) override { Add("Int", p, {double(v)}); }
    void ActivateIntArray(P p, const int* v, unsigned int n) override { Array("IntArray", p, v, n, 1); }
    void ActivateInt2(P p, const vec2<int>& v) override { Add("Int2", p, {double(v.x), double(v.y)}); }
    void ActivateInt2Array(P p, const vec2<int>* v, unsigned int n) override { Array("Int2Array", p, &v->x, n, 2); }
    void ActivateInt3(P p, const vec3<int>& v) override { Add("Int3", p, {double(v.x), double(v.y), double(v.z)}); }
    void ActivateInt3Array(P p, const vec3<int>* v, unsigned int n) override { Array("Int3Array", p, &v->x, n, 3); }
    void ActivateInt4(P p, const vec4<int>& v) override {
        Add("Int4", p, {double(v.x), double(v.y), double(v.z), double(v.w)});
    }
    void ActivateInt4Array(P p, const vec4<int>* v, unsigned int n) override { Array("Int4Array", p, &v->x, n, 4); }
    void ActivateFloat(P p, const float& v) override { Add("Float", p, {double(v)}); }
    void ActivateFloatArray(P p, const float* v, unsigned int n) override { Array("FloatArray", p, v, n, 1); }
    void ActivateFloat2(P p, const vec2<float>& v) override { Add("Float2", p, {v.x, v.y}); }
    void ActivateFloat2Array(P p, const vec2<float>* v, unsigned int n) override {
        Array("Float2Array", p, &v->x, n, 2);
    }
    void ActivateFloat3(P p, const vec3<float>& v) override { Add("Float3", p, {v.x, v.y, v.z}); }
    void ActivateFloat3Array(P p, const vec3<float>* v, unsigned int n) override {
        Array("Float3Array", p, &v->x, n, 3);
    }
    void ActivateFloat4(P p, const vec4<float>& v) override { Add("Float4", p, {v.x, v.y, v.z, v.w}); }
    void ActivateFloat4Array(P p, const vec4<float>* v, unsigned int n) override {
        Array("Float4Array", p, &v->x, n, 4);
    }
    void ActivateMatrix(P p, const mat4<float>& v) override { Array("Matrix", p, v.m, 1, 16); }
    void ActivateMatrixArray(P p, const mat4<float>* v, unsigned int n) override {
        Array("MatrixArray", p, v->m, n, 16);
    }
    void ActivateTexture(P p, VRX::Devices::IBaseRaster* t, bool linearize, bool multi) override {
        Add("Texture", p, {double(linearize), double(multi)}).pointers = {t};
    }
    void ActivateTextureArray(P p, VRX::Devices::IBaseRaster** t, bool* linearize, bool* multi, int n) override {
        ActivationCall& call = Add("TextureArray", p, {});
        call.count = static_cast<unsigned int>(n);
        for (int i = 0; i < n; ++i) {
            call.pointers.push_back(t[i]);
            call.values.push_back(linearize[i]);
            call.values.push_back(multi[i]);
        }
    }
    void ActivateSampler(P p, VRX::Devices::ASamplerState* s) override { Add("Sampler", p, {}).pointers = {s}; }
    void ActivateLightArray(P p, VRX::Devices::ActivationLight* lights, unsigned int n) override {
        ActivationCall& call = Add("LightArray", p, {});
        call.count = n;
        call.pointers = {lights};
        const float* f = reinterpret_cast<const float*>(lights);
        for (unsigned int i = 0; i < n * 28; ++i) call.values.push_back(f[i]);
    }
    void ActivateStruct(P p, void* data, unsigned int offset, unsigned int size) override {
        ActivationCall& call = Add("Struct", p, {double(offset), double(size)});
        call.pointers = {data};
    }
    void ActivateBufferSRV(P p, VRX::Devices::IBuffer* b) override { Add("BufferSRV", p, {}).pointers = {b}; }
    void ActivateBufferUAV(P p, VRX::Devices::IBuffer* b) override { Add("BufferUAV", p, {}).pointers = {b}; }

    // The calls for one parameter name.
    std::vector<ActivationCall> For(const std::wstring& name) const {
        std::vector<ActivationCall> out;
        for (const auto& c : calls)
            if (c.parameter == name) out.push_back(c);
        return out;
    }

private:
    ActivationCall& Add(const char* operation, P p, std::vector<double> values) {
        ActivationCall call;
        call.operation = operation;
        call.parameter = p.Name() && p.Name()->Text() ? p.Name()->Text() : L"";
        call.values = std::move(values);
        calls.push_back(std::move(call));
        return calls.back();
    }
    template <class T>
    void Array(const char* operation, P p, const T* v, unsigned int n, unsigned int width) {
        ActivationCall& call = Add(operation, p, {});
        call.count = n;
        call.pointers = {v};
        for (unsigned int i = 0; i < n * width; ++i) call.values.push_back(double(v[i]));
    }
};

}  // namespace cgtest
