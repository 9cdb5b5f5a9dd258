// The synthetic speech models for the window tests: made once per test file
// by the generators the build gives (QUORLANE_GERAR_WHISPER,
// QUORLANE_GERAR_FALANTE) plus the detector model (QUORLANE_SILERO_VAD), a
// catalogue naming them, and their copy into a data folder, so that the
// transcription section finds its models ready.
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { copyFileSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

// Makes the three model files in `pasta`/modelos and answers that folder.
export function gerarModelosDeFala(pasta) {
  const modelos = join(pasta, "modelos");
  mkdirSync(modelos, { recursive: true });
  execFileSync(process.env.QUORLANE_GERAR_WHISPER, [join(modelos, "ggml-minusculo.bin")]);
  execFileSync(process.env.QUORLANE_GERAR_FALANTE, [join(modelos, "campplus.onnx")]);
  copyFileSync(process.env.QUORLANE_SILERO_VAD, join(modelos, "silero_vad.onnx"));
  return modelos;
}

// The catalogue of those files, each downloadable at endereco(file).
export function catalogoDosModelos(modelos, endereco) {
  const entrada = (file, purpose) => {
    const conteudo = readFileSync(join(modelos, file));
    return {
      file,
      url: endereco(file),
      sha256: createHash("sha256").update(conteudo).digest("hex"),
      purpose,
      bytes: conteudo.length,
    };
  };
  const leve = entrada("ggml-minusculo.bin", "reconhecimento de fala, modelo leve");
  return [
    entrada("silero_vad.onnx", "detecção de fala"),
    entrada("campplus.onnx", "separação de quem fala"),
    { ...leve, purpose: "reconhecimento de fala, modelo preciso" },
    leve,
  ];
}

// Writes the catalogue to `arquivo` (for --modelos-de-fala) and answers it.
export function escreverCatalogoDosModelos(modelos, arquivo, endereco = () => "https://127.0.0.1:9/nao-usado") {
  writeFileSync(arquivo, JSON.stringify(catalogoDosModelos(modelos, endereco)));
  return arquivo;
}

// Copies the models into a data folder, where the program looks for them.
export function instalarModelosDeFala(modelos, dados) {
  mkdirSync(join(dados, "modelos"), { recursive: true });
  for (const f of readdirSync(modelos)) copyFileSync(join(modelos, f), join(dados, "modelos", f));
}
