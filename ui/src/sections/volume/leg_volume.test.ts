import { expect, test } from "vitest";

import { geometriaDaPerna, lerCircunferencias, linhaDaPlanilha, pernaParaEnviar, type VolumeDasPernas } from "./leg_volume";

test("linhas que não são número ficam de fora, na ordem", () => {
  expect(lerCircunferencias("58\nraiz da coxa\n 50,5 \n\n1 2\n41\n-\n")).toEqual([58, 50.5, 12, 41]);
  expect(pernaParaEnviar("50\n40", "")).toEqual({ circumferencesCm: [50, 40], lengthCm: 0 });
  expect(pernaParaEnviar("50\n40", "cem")).toEqual({ circumferencesCm: [50, 40], lengthCm: 0 });
  expect(pernaParaEnviar("", "72,5")).toEqual({ circumferencesCm: [], lengthCm: 72.5 });
});

test("a linha da planilha leva esquerda antes da direita, com ponto decimal", () => {
  const perna = (volumeCm3: number) => ({ volumeCm3, surfaceCm2: 0, segmentHeightCm: 10, segments: [] });
  const ambas: VolumeDasPernas = { right: perna(5000), left: perna(5150.456), totalCm3: 10150.456, asymmetry: null };
  expect(linhaDaPlanilha("Ana Lima", ambas)).toBe("Ana Lima\t5150.46\t5000.00\t10150.46");
  const soEsquerda: VolumeDasPernas = { right: null, left: perna(4321), totalCm3: null, asymmetry: null };
  expect(linhaDaPlanilha(" Ana ", soEsquerda)).toBe(" Ana \t4321.00\t\t");
  expect(linhaDaPlanilha("", null)).toBe("\t\t\t");
});

test("o desenho vai de y 15 a 245, com a maior largura a 48 do meio", () => {
  const r = (c: number) => c / (2 * Math.PI);
  const g = geometriaDaPerna({
    volumeCm3: 1,
    surfaceCm2: 1,
    segmentHeightCm: 20,
    segments: [
      { radiusTop: r(60), radiusBottom: r(40), volumeCm3: 1 },
      { radiusTop: r(40), radiusBottom: r(30), volumeCm3: 1 },
    ],
  });
  expect(g.niveis.map((n) => n.y)).toEqual([15, 130, 245]);
  expect(g.niveis.map((n) => Math.round(n.circunferencia))).toEqual([60, 40, 30]);
  expect(g.niveis.map((n) => n.raio)).toEqual([48, 32, 24].map((v) => expect.closeTo(v, 9)));
  const pontos = g.silhueta.split(" ").map((p) => p.split(",").map(Number));
  expect(pontos.map(([x, y]) => [Math.round(x), y])).toEqual([
    [12, 15],
    [28, 130],
    [36, 245],
    [84, 245],
    [92, 130],
    [108, 15],
  ]);
});
