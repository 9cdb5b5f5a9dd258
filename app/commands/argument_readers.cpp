#include "app/commands/argument_readers.hpp"

namespace quorlane {

Resultado<Measurement> ler_medicao(const Argumentos& args) {
  return args.ler<desserializar_medicao>("exame");
}

Resultado<Sex> ler_sexo(const Argumentos& args) {
  return args.ler<ler_sexo_json>("sexo");
}

Resultado<TapeMeasurements> ler_medidas_de_fita(const Argumentos& args) {
  return args.ler<ler_tape_measurements>("medidas");
}

Resultado<IronInput> ler_entrada_de_ferro(const Argumentos& args) {
  return args.ler<ler_iron_input>("entrada");
}

Resultado<DexaInput> ler_entrada_de_dexa(const Argumentos& args) {
  return args.ler<ler_dexa_input>("input");
}

Resultado<UltrasoundInput> ler_medidas_de_ultrassom(const Argumentos& args) {
  return args.ler<ler_ultrasound_input>("medidas");
}

Resultado<ClinicalInput> ler_ficha_clinica(const Argumentos& args) {
  return args.ler<ler_clinical_input>("ficha");
}

Resultado<LimbInput> ler_argumento_perna(const Argumentos& args, std::string_view chave) {
  return args.ler<ler_limb_input>(chave);
}

Resultado<std::optional<double>> ler_argumento_numero_opcional(const Argumentos& args,
                                                              std::string_view chave) {
  return args.numero_opcional(chave);
}

Resultado<std::string> ler_texto_do_argumento(const Argumentos& args, std::string_view chave) {
  return args.texto(chave);
}

}  // namespace quorlane
