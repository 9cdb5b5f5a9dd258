import { render } from "@testing-library/react";
import { expect, test } from "vitest";

import type { ReportHeader } from "../../bridge/types";
import { instalarJanelaFalsa } from "../../test_support/fake_window";
import { AVALIACAO_DE_EXEMPLO } from "./test_data";
import { LaudoDeBioimpedancia } from "./LaudoDeBioimpedancia";
import type { Avaliacao } from "./types";

const SEM_CABECALHO: ReportHeader = { clinician: "", credential: "", clinic: "", address: "", contact: "", logoPath: null };

// Each report section as its title followed by its lines "label | value | note".
function secoes(container: HTMLElement) {
  return [...container.querySelectorAll(".secao-laudo")].map((s) => [
    s.querySelector("h2")?.textContent,
    ...[...s.querySelectorAll(".linha-laudo")].map((l) =>
      [l.querySelector(".rotulo"), l.querySelector(".valor"), l.querySelector(".nota-linha")]
        .map((e) => e?.textContent ?? "")
        .join(" | "),
    ),
  ]);
}

test("o laudo de um adulto, linha a linha", () => {
  instalarJanelaFalsa({ glossario: () => [] });
  const { container } = render(<LaudoDeBioimpedancia laudo={AVALIACAO_DE_EXEMPLO} nome=" Maria Souza " cabecalho={SEM_CABECALHO} />);
  expect(container.querySelector(".laudo > .avisos")).toBeNull();
  expect([...container.querySelectorAll(".identificacao dd")].map((d) => d.textContent)).toEqual([
    "Maria Souza",
    "20/03/2025 09:30",
    "Feminino",
    "46 anos",
    "Tanita SC-330 · slot 1",
  ]);
  expect(secoes(container)).toEqual([
    [
      "Medidas",
      "Altura | 165,0 cm | ",
      "Peso | 78,4 kg | 172,8 lb",
      "IMC | 28,8 kg/m² | Sobrepeso",
      "Peso de referência | 59,9 kg | Lemmens (IMC 22) · diferença de 18,5 kg · orientação: perder peso",
      "Outras referências de peso | 56,9 kg | Devine · Robinson 57,4 kg",
      "Nível de atividade | atividade física normal | ",
    ],
    [
      "Gordura corporal",
      "Gordura corporal | 37,0 % | classificação: Obesidade",
      "Massa de gordura | 29,0 kg | ",
      "Referência para idade e sexo | 25,2 % | 19,8 kg · Jackson & Pollock",
      "Estimativa por IMC, idade e sexo | 39,7 % | Deurenberg 1991, para comparar com a medida da balança",
    ],
    ["Distribuição por segmento"],
    [
      "Razões de distribuição de gordura",
      "Pernas / tronco | 1,142 | as pernas têm 14,2 % mais gordura que o tronco",
      "Pernas / (tronco + braços) | 1,156 | as pernas têm 15,6 % mais gordura que a média do tronco e dos braços",
      "Pernas / braços | 1,162 | as pernas têm 16,2 % mais gordura que os braços",
      "Tronco / pernas por volume | 1,64 | esperado para o IMC: 1,57 · diferença de 0,07",
      "Tronco / pernas por massa de gordura | 1,44 | esperado para o IMC: 1,61 · diferença de -0,17",
    ],
    [
      "Outros compartimentos",
      "Massa óssea | 2,50 kg | referência para o peso e o sexo: 2,95 kg",
      "Água corporal | 45,9 % | faixa de 45 a 60 % · dentro da faixa",
      "Idade metabólica | 51 anos | 5 anos acima da idade real",
      "Gasto energético diário | 1.630 kcal/dia | para perder peso 0,5 kg por semana: 1.075 kcal/dia; 1 kg por semana: 519 kcal/dia",
      "Ingestão de gordura sugerida | 326 a 571 kcal/dia | 20 a 35 % do gasto · gordura saturada até 18,1 g/dia (10 %), idealmente 12,7 g/dia (7 %)",
    ],
  ]);
  expect([...container.querySelectorAll(".segmentos tr")].map((tr) => [tr.className, ...[...tr.children].map((c) => c.textContent)])).toEqual([
    ["", "Segmento", "Gordura (%)", "Músculo (kg)", "Volume estimado (cm³)"],
    ["", "Braço esquerdo", "34,9", "2,3", "3.511"],
    ["", "Braço direito", "34,1", "2,4", "3.615"],
    ["", "Perna esquerda", "40,0", "7,5", "12.513"],
    ["", "Perna direita", "40,2", "7,5", "12.558"],
    ["", "Tronco", "35,1", "26,8", "41.045"],
    ["discreta", "Média dos braços", "34,5", "2,3", "—"],
    ["discreta", "Média das pernas", "40,1", "7,5", "25.071"],
    ["discreta", "Corpo todo", "37,0", "46,5", "—"],
  ]);
});

test("o laudo de um menor: sem peso de referência, IMC pela curva de crescimento, segmentos vazios fora", () => {
  instalarJanelaFalsa({ glossario: () => [] });
  const vazio = { armLeft: null, armRight: null, legLeft: null, legRight: null, trunk: null, armsMean: null, legsMean: null, total: null };
  const menor: Avaliacao = {
    ...AVALIACAO_DE_EXEMPLO,
    minor: true,
    measurement: { ...AVALIACAO_DE_EXEMPLO.measurement, sex: "male", ageYears: 15, model: null, activityLevel: 7, dailyEnergyKcal: null },
    bmi: { value: 21.45, category: "normal", computed: true },
    weight: { ...AVALIACAO_DE_EXEMPLO.weight, advice: "maintain", energy: null },
    bodyFat: { percent: null, category: null, massKg: null, referencePercent: null, referenceMassKg: null, deurenbergPercent: 12.99 },
    visceralFat: { rating: 12, healthyMax: 12, excess: false },
    segments: { fat: vazio, muscle: vazio },
    volumes: null,
    ratios: null,
    bone: null,
    bodyWater: null,
    metabolicAge: { years: 14, differenceYears: -1, shouldImprove: false },
    fatIntake: null,
  };
  const { container } = render(<LaudoDeBioimpedancia laudo={menor} nome="" cabecalho={SEM_CABECALHO} />);
  expect(container.querySelector(".laudo > .avisos")?.textContent).toBe(
    "Menor de 18 anos: as faixas de referência deste laudo são de adulto, então o app não classifica IMC nem gordura e não sugere peso de referência. Em criança e adolescente, IMC e gordura se leem por curva de crescimento (OMS, referência de 5 a 19 anos).",
  );
  expect([...container.querySelectorAll(".identificacao dd")].map((d) => d.textContent)).toEqual([
    "—",
    "20/03/2025 09:30",
    "Masculino",
    "15 anos",
    "Tanita — · slot 1",
  ]);
  expect(secoes(container)).toEqual([
    [
      "Medidas",
      "Altura | 165,0 cm | ",
      "Peso | 78,4 kg | 172,8 lb",
      "IMC | 21,5 kg/m² | em menor de 18 anos, o IMC se lê por curva de crescimento",
      "Nível de atividade | 7 | ",
    ],
    [
      "Gordura corporal",
      "Estimativa por IMC, idade e sexo | 13,0 % | Deurenberg 1991, para comparar com a medida da balança",
      "Gordura visceral | 12 | dentro do saudável (até 12)",
    ],
    ["Distribuição por segmento"],
    ["Outros compartimentos", "Idade metabólica | 14 anos | igual ou abaixo da idade real"],
  ]);
  expect(container.querySelectorAll(".segmentos tbody tr")).toHaveLength(0);
});
