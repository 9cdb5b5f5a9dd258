// The consultation report of a patient with 200 records and a 12-megapixel
// visit photo, against the floor it cannot go below: decoding, reducing and
// re-encoding that photo alone. The counters give both times and their ratio;
// the document itself should cost little beyond its photo.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "app/application.hpp"
#include "app/dispatch/dispatcher.hpp"
#include "app/llm/report_photos.hpp"
#include "app/records/preferences.hpp"
#include "app/records/record_store.hpp"
#include "core/records/history_queries.hpp"
#include "core/records/record_store.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/test_images.hpp"

namespace {

namespace fs = std::filesystem;
using namespace quorlane;

// 200 records over 50 consultation days, four kinds a day.
History historico_de_200() {
  History h;
  h.reference = Dia{2021, 1, 4};
  for (int k = 0; k < 200; ++k) {
    // Four records share a day and lie a minute apart; days are two weeks apart. For k = 5, dia is
    // 1 and the kind is 1: 14 days and one minute after the first record.
    const int dia = k / 4;
    Record r = novo_registro("r" + std::to_string(k % 4), static_cast<RecordKind>(k % 4),
                             data_hora_de_segundos(1609754400 + dia * 14 * 86400LL + (k % 4) * 60));
    // The key holds the kind and m, so each of the 24 keys recurs on all 50 days with a value
    // rising by 0.1 a day: kind 1, m = 2 on day 1 is m1_2 = 72.35.
    for (int m = 0; m < 6; ++m)
      r.metrics.push_back(new_metric("m" + std::to_string(k % 4) + "_" + std::to_string(m),
                                     "Medida", 70.25 + m + dia * 0.1, "kg"));
    r.source = "Aparelho do consultório";
    h.records.push_back(std::move(r));
  }
  // The loop appends oldest first, while the benchmark takes front() as the latest visit, so it
  // depends on this order.
  sort_records_by_date(h.records);
  return h;
}

// A photo with the detail of a real one: noise compresses like texture.
std::string foto_de_12_megapixels() {
  teste::iniciar_vips_de_teste();
  const vips::VImage ruido =
      vips::VImage::gaussnoise(4000, 3000, vips::VImage::option()->set("sigma", 40.0)->set("mean", 128.0));
  // The turned band is 3000 by 4000, so joining pads the result to 4000 by 4000 and the crop below
  // restores 4000 by 3000. The cast clips noise outside 0 to 255.
  const vips::VImage cor = vips::VImage::bandjoin({ruido, ruido.rot90(), ruido}).cast(VIPS_FORMAT_UCHAR);
  return teste::bytes_da_imagem(cor.extract_area(0, 0, 4000, 3000), ".jpg");
}

// Turns the command's callback into a blocking call. The promise is shared so that the callback
// can be copied and can answer from another thread; it must answer exactly once, as a second
// set_value throws and a missing one leaves get() waiting.
bool salvar_laudo(Aplicativo& app, std::string_view argumentos) {
  auto resposta = std::make_shared<std::promise<Resposta>>();
  auto futura = resposta->get_future();
  Chamada ch{"salvar_laudo_pdf", *ler_json(argumentos),
             CanalDeResposta([resposta](Resposta r) { resposta->set_value(std::move(r)); })};
  // A refused call returns here, without waiting for a reply that may not come.
  if (!despachar_comando(app, std::move(ch))) return false;
  return futura.get().sucesso;
}

void BM_LaudoComFotoDe12MP(benchmark::State& estado) {
  teste::PastaTemporaria pasta;
  Aplicativo app(OpcoesDoAplicativo{pasta.caminho() / "dados", {}, 1});
  Prefs prefs;
  prefs.patientsFolder = (pasta.caminho() / "Pacientes").string();
  prefs.photoInReport = true;
  if (!gravar_preferencias(app, prefs)) return estado.SkipWithError("preferências");
  const fs::path paciente = *garantir_pasta_do_paciente(app, "Maria Silva");
  const History h = historico_de_200();
  if (!gravar_historico(paciente, h)) return estado.SkipWithError("histórico");
  const Dia ultimo = h.records.front().measuredAt.dia;
  const std::string foto = foto_de_12_megapixels();
  // The file name starts with the day of the newest record, which ties the photo to that visit.
  teste::escrever_arquivo(paciente / (texto_do_dia(ultimo) + " frente.jpg"), foto);
  const std::string argumentos = R"({"nome":"Maria Silva"})";

  using relogio = std::chrono::steady_clock;
  relogio::duration laudo{}, so_foto{};
  for (auto _ : estado) {
    const auto t0 = relogio::now();
    const bool ok = salvar_laudo(app, argumentos);
    const auto t1 = relogio::now();
    // The photo is read from its file again inside the timed span, so the floor includes that read
    // as well as the image work.
    auto jpeg = preparar_foto(teste::ler_arquivo(paciente / (texto_do_dia(ultimo) + " frente.jpg")),
                              900);
    const auto t2 = relogio::now();
    if (!ok || !jpeg) return estado.SkipWithError("laudo ou foto");
    laudo += t1 - t0;
    so_foto += t2 - t1;
  }
  const double n = static_cast<double>(estado.iterations());
  const double ms_laudo = std::chrono::duration<double, std::milli>(laudo).count() / n;
  const double ms_foto = std::chrono::duration<double, std::milli>(so_foto).count() / n;
  estado.counters["foto_bytes"] = static_cast<double>(foto.size());
  estado.counters["laudo_ms"] = ms_laudo;
  estado.counters["so_a_foto_ms"] = ms_foto;
  // A ratio of 1.25 means that everything but the photo adds a quarter of the photo's own time.
  estado.counters["razao"] = ms_laudo / ms_foto;
}
BENCHMARK(BM_LaudoComFotoDe12MP)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
