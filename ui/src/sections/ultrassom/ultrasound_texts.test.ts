import { expect, test } from "vitest";

import {
  corteDoSitio,
  faixaOuValor,
  formularioDaLeitura,
  medidasDoFormulario,
  regrasDosSitios,
  textoDoDesempenho,
  ULTRASSOM_VAZIO,
  type AvaliacaoDoUltrassom,
  type MedidaDoUltrassom,
  type RegraDoSitio,
} from "./ultrasound_texts";

const regra: RegraDoSitio = {
  site: "pretibial",
  cutoffMm: 12,
  sensitivity: [0.8, 0.8],
  specificity: [0.75, 0.82],
  auc: [0.91, 0.91],
};
const medida = (site: MedidaDoUltrassom["site"], side: MedidaDoUltrassom["side"], r = regra): MedidaDoUltrassom => ({
  site,
  side,
  thicknessMm: 12,
  rule: { ...r, site },
  aboveCutoff: true,
  groups: null,
});

test("par de valores: um número quando iguais, a faixa quando não", () => {
  expect(faixaOuValor([0.8, 0.8])).toBe("0,80");
  expect(faixaOuValor([0.75, 0.82])).toBe("0,75 a 0,82");
  expect(textoDoDesempenho(regra)).toBe(
    "Pré-tibial: corte 12,0 mm · sensibilidade 0,80 · especificidade 0,75 a 0,82 · AUC 0,91",
  );
});

test("o corte de fábrica vale até a avaliação medir o sítio", () => {
  expect(["pretibial", "anteriorThigh", "lateralLeg"].map((s) => corteDoSitio(s as "pretibial", null))).toEqual([
    11.7, 17.9, 8.4,
  ]);
  const avaliacao = { measurements: [medida("pretibial", "right")] } as AvaliacaoDoUltrassom;
  expect(corteDoSitio("pretibial", avaliacao)).toBe(12);
  expect(corteDoSitio("lateralLeg", avaliacao)).toBe(8.4);
});

test("uma regra por sítio, na ordem em que aparecem", () => {
  const regras = regrasDosSitios([
    medida("anteriorThigh", "right"),
    medida("pretibial", "right"),
    medida("anteriorThigh", "left"),
    medida("pretibial", "left"),
  ]);
  expect(regras.map((r) => r.site)).toEqual(["anteriorThigh", "pretibial"]);
});

test("o que vai para a avaliação e o que a leitura escreve nos campos", () => {
  expect(medidasDoFormulario({ ...ULTRASSOM_VAZIO, pretibialRightMm: "12,5", pretibialLeftMm: "x" }, "")).toEqual({
    pretibialRightMm: 12.5,
    pretibialLeftMm: null,
    anteriorThighRightMm: null,
    anteriorThighLeftMm: null,
    lateralLegRightMm: null,
    lateralLegLeftMm: null,
    nkvt: null,
  });
  expect(medidasDoFormulario(ULTRASSOM_VAZIO, "grade2").nkvt).toBe("grade2");
  const f = formularioDaLeitura({
    measurements: { pretibialRightMm: 12, pretibialLeftMm: 11.04, lateralLegLeftMm: null, nkvt: "grade2" },
    filled: [],
    files: [],
    model: "m",
    convertedFromCm: true,
    warnings: [],
  });
  expect(f).toEqual({ ...ULTRASSOM_VAZIO, pretibialRightMm: "12,0", pretibialLeftMm: "11,0" });
});
