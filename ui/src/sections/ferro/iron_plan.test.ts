import { expect, test } from "vitest";

import {
  entradaDoFerro,
  FERRO_INICIAL,
  formularioDoFerro,
  intervaloDaDose,
  juntarLeituras,
  linhaDoExame,
  notaDoDeficit,
} from "./iron_plan";

test("o que vai para o cálculo: peso e hemoglobina inválidos contam 0, meta e reserva em branco vão nulas", () => {
  // The weight not typed is the weighing's, and with none it is no weight at all.
  expect(entradaDoFerro(formularioDoFerro(FERRO_INICIAL, ""))).toEqual({
    weightKg: 0,
    hemoglobinGdl: 0,
    targetHemoglobinGdl: null,
    ironStoresMg: null,
  });
  expect(entradaDoFerro(formularioDoFerro(FERRO_INICIAL, "90,1")).weightKg).toBe(90.1);
  expect(entradaDoFerro(formularioDoFerro({ ...FERRO_INICIAL, peso: "" }, "90,1")).weightKg).toBe(0);
  expect(entradaDoFerro({ peso: "setenta", hemoglobina: "9,5", meta: "14", reserva: "x" })).toEqual({
    weightKg: 0,
    hemoglobinGdl: 9.5,
    targetHemoglobinGdl: 14,
    ironStoresMg: null,
  });
});

test("a linha do exame de sangue", () => {
  const exame = (metrics: { key: string; value: number }[]) => ({ measuredAt: "2025-03-05T08:00:00", metrics });
  const ambos = exame([
    { key: "sangue_hemoglobina", value: 12.26 },
    { key: "sangue_ferritina", value: 29.6 },
  ]);
  expect(linhaDoExame(ambos, null)).toBe("Exame de sangue de 05/03/2025: Hb 12,3 g/dL · ferritina 30 ng/mL");
  expect(linhaDoExame(ambos, { stores: "low", anemia: true })).toBe(
    "Exame de sangue de 05/03/2025: Hb 12,3 g/dL · ferritina 30 ng/mL · reserva baixa (ferritina abaixo de 50 ng/mL) · com anemia",
  );
  expect(linhaDoExame(exame([{ key: "sangue_ferritina", value: 8 }]), { stores: "deficiency", anemia: false })).toBe(
    "Exame de sangue de 05/03/2025: ferritina 8 ng/mL · deficiência de ferro (ferritina abaixo de 15 ng/mL)",
  );
  // Sex unknown and Hb 12,3: anemia for a man, not for a woman.
  const semSexo = juntarLeituras({ stores: "low", anemia: false }, { stores: "low", anemia: true });
  expect(semSexo).toEqual({ stores: "low", anemia: null });
  expect(linhaDoExame(ambos, semSexo)).toBe(
    "Exame de sangue de 05/03/2025: Hb 12,3 g/dL · ferritina 30 ng/mL · reserva baixa (ferritina abaixo de 50 ng/mL) · anemia conforme o sexo: escolha Feminino ou Masculino no topo",
  );
  expect(juntarLeituras({ stores: null, anemia: true }, { stores: null, anemia: true })).toEqual({ stores: null, anemia: true });
  expect(juntarLeituras({ stores: null, anemia: true }, null)).toBeNull();
});

test("contagem de aplicações e intervalo", () => {
  const dose = { day: 1, mg: 108, ampoules: 1.08, salineMl: 108, minutes: 16.2, waitHours: null };
  const plano = { targetHemoglobinGdl: 15, ironStoresMg: 500, deficitMg: 108, totalAmpoules: 1.08, doses: [dose] };
  expect(notaDoDeficit(plano)).toBe("1,1 ampolas de 100 mg · 1 aplicação");
  expect(notaDoDeficit({ ...plano, totalAmpoules: 15.08, doses: [dose, dose] })).toBe("15,1 ampolas de 100 mg · 2 aplicações");
  expect(intervaloDaDose(dose)).toBe("primeira aplicação");
  expect(intervaloDaDose({ ...dose, waitHours: 72 })).toBe("após 72 h da anterior");
});
