import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { expect, test } from "vitest";

import { instalarJanelaFalsa } from "../../test_support/fake_window";
import { SecaoDeFita } from "./SecaoDeFita";
import type { TapeMeasurements } from "./fita";

// The program's ratios: each needs a positive waist and its partner.
function avaliar({ medidas, sexo }: Record<string, unknown>) {
  const m = medidas as TapeMeasurements;
  const razao = (a: number | null, b: number | null, corte: number) =>
    a && b ? { value: a / b, cutoff: corte, aboveCutoff: a / b > corte } : null;
  return {
    waistToHip: razao(m.waistCm, m.hipsCm, sexo === "female" ? 0.85 : 0.9),
    waistToHeight: razao(m.waistCm, m.heightCm, 0.5),
  };
}

const digitar = (rotulo: string, texto: string) =>
  fireEvent.change(screen.getByLabelText(new RegExp(`^${rotulo}`)), { target: { value: texto } });
const linhas = () =>
  [...document.querySelectorAll(".linha-laudo")].map((l) => [...l.children].map((c) => c.textContent));
const guardar = () => screen.queryByText("Guardar no histórico");

test("sem razão: a dica e nenhum botão; com cintura as duas razões e os cortes", async () => {
  const { chamadas } = instalarJanelaFalsa({ avaliar_fita: avaliar });
  const { rerender } = render(<SecaoDeFita sexo="female" nome="Ana" />);
  digitar("Altura", "170");
  digitar("Quadril", "100");
  await waitFor(() => expect(chamadas.at(-1)?.argumentos.medidas).toMatchObject({ heightCm: 170, hipsCm: 100 }));
  expect(screen.getByText("Preencha cintura com quadril, ou cintura com altura, para ver as razões.")).toBeTruthy();
  expect(guardar()).toBeNull();

  digitar("Cintura", "90");
  await waitFor(() =>
    expect(linhas()).toEqual([
      ["Cintura / quadril", "0,90", "corte de 0,85 para mulheres · acima do corte, sugere distribuição central de gordura · OMS"],
      ["Cintura / altura", "0,53", "corte de 0,50 · acima do corte, sugere risco cardiovascular aumentado · Browning et al., 2010"],
    ]),
  );
  expect(guardar()).toBeTruthy();

  rerender(<SecaoDeFita sexo="male" nome="Ana" />);
  await waitFor(() => expect(linhas()[0][2]).toBe("corte de 0,90 para homens · abaixo do corte · OMS"));
  expect(chamadas.at(-1)?.argumentos.sexo).toBe("male");
  // Sex unknown: the ratio, and no cut-off to read it against.
  rerender(<SecaoDeFita sexo={null} nome="Ana" />);
  await waitFor(() =>
    expect(linhas()[0]).toEqual(["Cintura / quadril", "0,90", "o corte depende do sexo: escolha Feminino ou Masculino no topo · OMS"]),
  );

  digitar("Cintura", "8S");
  await waitFor(() => expect(linhas()).toEqual([]));
  expect(screen.getByText("não é um número")).toBeTruthy();

  fireEvent.click(screen.getByText("Limpar"));
  expect((screen.getByLabelText(/^Altura/) as HTMLInputElement).value).toBe("");
});

test("guardar: sem nome o texto do programa; com nome a nota, e os campos ficam", async () => {
  const guardados: Record<string, unknown>[] = [];
  instalarJanelaFalsa({
    avaliar_fita: avaliar,
    guardar_fita: (a) => {
      if (!(a.nome as string).trim()) throw "informe a pasta de pacientes em Configurações e o nome do paciente";
      guardados.push(a);
      return { records: [] };
    },
  });
  const { rerender } = render(<SecaoDeFita sexo="female" nome="" />);
  digitar("Cintura", "80");
  digitar("Quadril", "100");
  fireEvent.click(await screen.findByText("Guardar no histórico"));
  expect((await screen.findByText(/^informe a pasta de pacientes/)).className).toBe("avisos");

  rerender(<SecaoDeFita sexo="female" nome="Ana" />);
  fireEvent.click(screen.getByText("Guardar no histórico"));
  expect((await screen.findByText("Guardado no histórico.")).className).toBe("nota");
  expect(guardados[0]).toMatchObject({ nome: "Ana", sexo: "female", medidas: { waistCm: 80, hipsCm: 100, calfCm: null } });
  expect(Object.keys(guardados[0].medidas as object)).toHaveLength(9);
  expect(guardados[0].data).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}$/);
  expect((screen.getByLabelText(/^Cintura/) as HTMLInputElement).value).toBe("80");
});
