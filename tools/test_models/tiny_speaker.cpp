// A tiny speaker-embedding model in ONNX (opset 13), written as protobuf by
// hand. Graph: x [N, T, 80] -> mean over T of x*x -> sqrt -> matmul W [80, 192].
// sherpa-onnx subtracts the per-band mean of the frames first
// (feature_normalize_type "global-mean"), so the output is a projection of
// the per-band spread, which differs from voice to voice.

#include <cstring>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "tools/test_models/test_models.hpp"

namespace quorlane {
namespace {

constexpr int kBandas = 80;
constexpr int kDimensao = 192;

// Protobuf wire format: varints (type 0) and length-delimited fields (type 2).
class Mensagem {
 public:
  Mensagem& inteiro(int campo, std::uint64_t v) {
    chave(campo, 0);
    varint(v);
    return *this;
  }
  Mensagem& texto(int campo, std::string_view t) {
    chave(campo, 2);
    varint(t.size());
    bytes_.append(t);
    return *this;
  }
  Mensagem& mensagem(int campo, const Mensagem& m) { return texto(campo, m.bytes_); }
  const std::string& bytes() const { return bytes_; }

 private:
  void chave(int campo, int tipo) { varint(static_cast<std::uint64_t>(campo) << 3 | static_cast<std::uint64_t>(tipo)); }
  void varint(std::uint64_t v) {
    while (v >= 0x80) {
      bytes_.push_back(static_cast<char>((v & 0x7f) | 0x80));
      v >>= 7;
    }
    bytes_.push_back(static_cast<char>(v));
  }
  std::string bytes_;
};

// ValueInfoProto of a float tensor; a dimension is a name (symbolic) or a size.
Mensagem valor(std::string_view nome, std::initializer_list<std::variant<const char*, int>> dims) {
  Mensagem forma;
  for (const auto& d : dims) {
    Mensagem dim;
    if (std::holds_alternative<int>(d)) {
      dim.inteiro(1, static_cast<std::uint64_t>(std::get<int>(d)));
    } else {
      dim.texto(2, std::get<const char*>(d));
    }
    forma.mensagem(1, dim);
  }
  Mensagem tensor;
  tensor.inteiro(1, 1).mensagem(2, forma);  // elem_type FLOAT, shape
  Mensagem tipo;
  tipo.mensagem(1, tensor);
  Mensagem v;
  v.texto(1, nome).mensagem(2, tipo);
  return v;
}

Mensagem no(std::string_view op, std::initializer_list<std::string_view> entradas, std::string_view saida) {
  Mensagem n;
  for (auto e : entradas) n.texto(1, e);
  n.texto(2, saida).texto(3, std::string(op) + "_" + std::string(saida)).texto(4, op);
  return n;
}

Mensagem metadado(std::string_view chave, std::string_view valor) {
  Mensagem m;
  m.texto(1, chave).texto(2, valor);
  return m;
}

}  // namespace

Resultado<void> gravar_modelo_de_falante_minusculo(const std::filesystem::path& arquivo,
                                                   std::uint64_t semente) {
  std::vector<float> pesos(static_cast<std::size_t>(kBandas) * kDimensao);
  std::uint64_t s = semente;
  for (auto& p : pesos) {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;  // LCG, high bits
    p = static_cast<float>(static_cast<double>(s >> 40) / static_cast<double>(1ULL << 24) - 0.5);
  }
  std::string brutos(pesos.size() * sizeof(float), '\0');
  std::memcpy(brutos.data(), pesos.data(), brutos.size());

  Mensagem w;
  w.inteiro(1, kBandas).inteiro(1, kDimensao).inteiro(2, 1).texto(8, "W").texto(9, brutos);

  Mensagem media = no("ReduceMean", {"x2"}, "var");
  Mensagem eixos;
  eixos.texto(1, "axes").inteiro(20, 7).inteiro(8, 1);  // INTS [1]
  Mensagem manter;
  manter.texto(1, "keepdims").inteiro(20, 2).inteiro(3, 0);  // INT 0
  media.mensagem(5, eixos).mensagem(5, manter);

  Mensagem grafo;
  grafo.mensagem(1, no("Mul", {"x", "x"}, "x2"))
      .mensagem(1, media)
      .mensagem(1, no("Sqrt", {"var"}, "sd"))
      .mensagem(1, no("MatMul", {"sd", "W"}, "embedding"))
      .texto(2, "falante_minusculo")
      .mensagem(5, w)
      .mensagem(11, valor("x", {"N", "T", kBandas}))
      .mensagem(12, valor("embedding", {"N", kDimensao}));

  Mensagem opset;
  opset.texto(1, "").inteiro(2, 13);
  Mensagem modelo;
  modelo.inteiro(1, 7)  // IR version 7 goes with opset 13
      .texto(2, "quorlane-tools")
      .mensagem(7, grafo)
      .mensagem(8, opset)
      .mensagem(14, metadado("framework", "3d-speaker"))
      .mensagem(14, metadado("output_dim", "192"))
      .mensagem(14, metadado("sample_rate", "16000"))
      .mensagem(14, metadado("normalize_samples", "1"))
      .mensagem(14, metadado("feature_normalize_type", "global-mean"))
      .mensagem(14, metadado("language", "pt"));

  std::ofstream saida(arquivo, std::ios::binary);
  saida.write(modelo.bytes().data(), static_cast<std::streamsize>(modelo.bytes().size()));
  if (!saida) return falha("não consegui gravar " + arquivo.string());
  return {};
}

}  // namespace quorlane
