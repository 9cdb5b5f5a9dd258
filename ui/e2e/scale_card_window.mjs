// The window of the bioimpedance tests: a copy of the example memory card in
// a media folder of its own, which the window watches as its removable
// drive, and an empty patients folder set in the preferences.
import { cpSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { after } from "node:test";

import { janelaParaOsTestes } from "./section_session.mjs";

export const CARTAO_DE_EXEMPLO = fileURLToPath(new URL("../../tests/fixtures/scale_card", import.meta.url));

// Like janelaParaOsTestes, with `midia` (the folder holding the card, "sdb")
// also filled in; `preparar` adds to the data folder after the patients
// folder is set; `argumentos` go to the program; `mudarCartao` changes the
// copy of the card (its folder given) before the window opens. The media
// folder goes after the window closes.
export function janelaComOCartao(preparar = () => {}, argumentos = [], mudarCartao = () => {}) {
  const janela = janelaParaOsTestes({
    argumentos,
    ambiente: (aberta) => {
      aberta.midia = mkdtempSync(join(tmpdir(), "quorlane-midia-"));
      const cartao = join(aberta.midia, "sdb");
      cpSync(CARTAO_DE_EXEMPLO, cartao, { recursive: true });
      mudarCartao(cartao);
      return { QUORLANE_MIDIAS: cartao, QUORLANE_TOOLS_CARTAO: cartao };
    },
    preparar: (dados) => {
      const pacientes = join(dados, "Pacientes");
      mkdirSync(pacientes);
      writeFileSync(join(dados, "preferencias.json"), JSON.stringify({ patientsFolder: pacientes }));
      preparar(dados);
    },
  });
  after(() => {
    if (janela.midia) rmSync(janela.midia, { recursive: true, force: true });
  });
  return janela;
}

// A patient folder of the data folder holding these history records.
export function pastaComRegistros(dados, nome, records) {
  mkdirSync(join(dados, "Pacientes", nome), { recursive: true });
  writeFileSync(join(dados, "Pacientes", nome, "historico-quorlane.json"), JSON.stringify({ version: 1, records }));
}

// A woman's weighing stored on 10 January 2025: 62 kg, 160 cm, 41 years old.
export const PESAGEM_GUARDADA_DE_MULHER = {
  id: "bioimpedancia-20250110T090000",
  kind: "bioimpedance",
  measuredAt: "2025-01-10T09:00:00",
  note: null,
  source: null,
  metrics: [
    { key: "peso", label: "Peso", value: 62, unit: "kg" },
    { key: "imc", label: "IMC", value: 62 / 1.6 ** 2, unit: "kg/m²" },
  ],
  details: [],
  measurement: { id: 1, slot: 2, measuredAt: "2025-01-10T09:00:00", sex: "female", ageYears: 41, heightCm: 160, weightKg: 62 },
};
