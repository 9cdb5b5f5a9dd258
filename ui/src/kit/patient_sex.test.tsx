import { act, renderHook } from "@testing-library/react";
import { expect, test } from "vitest";

import { invocar } from "../bridge/bridge";
import { adiada, instalarJanelaFalsa } from "../test_support/fake_window";
import { sexoDoHistorico, useSexoDoPaciente } from "./patient_sex";

const assentar = () => act(async () => {});
const pesagem = (sex: string) => ({ measurement: { sex } });

test("o sexo do histórico é o da maioria das pesagens guardadas; empate não diz", () => {
  expect(sexoDoHistorico({ records: [{}, pesagem("male")] })).toBe("male");
  // A man's weighing filed among hers does not turn her, even as the newest.
  expect(sexoDoHistorico({ records: [pesagem("male"), pesagem("female"), {}, pesagem("female")] })).toBe("female");
  expect(sexoDoHistorico({ records: [pesagem("male"), pesagem("female")] })).toBeNull();
  expect(sexoDoHistorico({ records: [{ measurement: null }] })).toBeNull();
  expect(sexoDoHistorico({})).toBeNull();
  // Weighings stored over a doubt never count: two of a man's do not outvote hers.
  const duvidosa = { ...pesagem("male"), details: [{ label: "Conferência do paciente" }] };
  expect(sexoDoHistorico({ records: [duvidosa, duvidosa, pesagem("female")] })).toBe("female");
  expect(sexoDoHistorico({ records: [duvidosa] })).toBeNull();
});

test("o quinto elemento é o sexo que a clínica escolheu no topo, nunca o de uma pesagem, do histórico ou do início", async () => {
  instalarJanelaFalsa({ ler_historico: () => ({ records: [pesagem("male")] }) });
  const { result, rerender } = renderHook(({ pessoa, aceito }) => useSexoDoPaciente(pessoa, aceito), {
    initialProps: { pessoa: null as number | null, aceito: "" },
  });
  await assentar();
  // The start's "Feminino" is nobody's choice.
  expect(result.current[0]).toBe("female");
  expect(result.current[4]).toBeNull();
  rerender({ pessoa: 0, aceito: "Roberto" });
  await assentar();
  expect(result.current[0]).toBe("male");
  expect(result.current[4]).toBeNull();
  act(() => result.current[2]("female"));
  expect(result.current[4]).toBe("female");
  act(() => result.current[1]("male"));
  expect(result.current[4]).toBeNull();
});

test("Manter leva o sexo que a clínica escolheu, contra o histórico da outra; o de uma pesagem, não", async () => {
  const historicos: Record<string, unknown> = { Carla: { records: [pesagem("male")] }, Nina: { records: [] } };
  instalarJanelaFalsa({ ler_historico: ({ nome }) => historicos[String(nome)] ?? { records: [] } });
  const { result, rerender } = renderHook(({ pessoa, aceito }) => useSexoDoPaciente(pessoa, aceito), {
    initialProps: { pessoa: 1 as number | null, aceito: "Beatriz" },
  });
  await assentar();
  act(() => result.current[2]("female"));
  // "Manter": the choice goes on with the next person, her history notwithstanding.
  act(() => result.current[3].levarEscolhaDoClinico());
  rerender({ pessoa: 2, aceito: "Carla" });
  await assentar();
  expect(result.current[0]).toBe("female");
  // And no further: the person after that starts unknown.
  rerender({ pessoa: 3, aceito: "Nina" });
  await assentar();
  expect(result.current[0]).toBeNull();
  // A weighing's sex is no choice of the clinician's: it stays behind.
  act(() => result.current[1]("male"));
  act(() => result.current[3].levarEscolhaDoClinico());
  rerender({ pessoa: 4, aceito: "Nina" });
  await assentar();
  expect(result.current[0]).toBeNull();
});

test("depois de guardar uma pesagem duvidosa, o histórico não diz mais o sexo dela", async () => {
  let historico: unknown = { records: [] };
  instalarJanelaFalsa({ ler_historico: () => historico, guardar_exame: () => ({ records: [] }) });
  const { result } = renderHook(() => useSexoDoPaciente(5, "Rosa"));
  await assentar();
  expect(result.current[0]).toBeNull();
  act(() => result.current[3].naoLerMaisDoHistorico());
  historico = { records: [pesagem("male")] };
  await act(async () => void (await invocar("guardar_exame", {})));
  await assentar();
  expect(result.current[0]).toBeNull();
});

test("outra pessoa começa sem sexo; a primeira aceita fica com o que a clínica escolheu antes do nome", async () => {
  const historicos: Record<string, unknown> = { Beatriz: { records: [pesagem("female")] } };
  instalarJanelaFalsa({ ler_historico: ({ nome }) => historicos[String(nome)] ?? { records: [] } });
  const { result, rerender } = renderHook(({ pessoa, aceito }) => useSexoDoPaciente(pessoa, aceito), {
    initialProps: { pessoa: null as number | null, aceito: "" },
  });
  // The start's default never passes to a patient.
  expect(result.current[0]).toBe("female");
  rerender({ pessoa: 0, aceito: "Rosa" });
  await assentar();
  expect(result.current[0]).toBeNull();

  // Chosen before the first name: it stays with her.
  const outra = renderHook(({ pessoa, aceito }) => useSexoDoPaciente(pessoa, aceito), {
    initialProps: { pessoa: null as number | null, aceito: "" },
  });
  act(() => outra.result.current[1]("male"));
  outra.rerender({ pessoa: 0, aceito: "Roberto" });
  await assentar();
  expect(outra.result.current[0]).toBe("male");
  // The next person: unknown, or her own stored weighing.
  outra.rerender({ pessoa: 1, aceito: "Rosa" });
  await assentar();
  expect(outra.result.current[0]).toBeNull();
  outra.rerender({ pessoa: 2, aceito: "Beatriz" });
  await assentar();
  expect(outra.result.current[0]).toBe("female");
});

test("sem sexo, uma pesagem guardada para ela o diz; o que a clínica escolheu não é desfeito pelo histórico", async () => {
  let historico: unknown = { records: [] };
  const lido = adiada<unknown>();
  let segurar = false;
  instalarJanelaFalsa({
    ler_historico: () => (segurar ? lido.promessa : historico),
    guardar_exame: () => ({ records: [] }),
  });
  const { result, rerender } = renderHook(({ pessoa, aceito }) => useSexoDoPaciente(pessoa, aceito), {
    initialProps: { pessoa: 3 as number | null, aceito: "Rosa" },
  });
  await assentar();
  expect(result.current[0]).toBeNull();
  historico = { records: [pesagem("female")] };
  await act(async () => void (await invocar("guardar_exame", {})));
  await assentar();
  expect(result.current[0]).toBe("female");

  // Known: a store reads nothing again, and a late history does not undo the clinician.
  act(() => result.current[1]("male"));
  await act(async () => void (await invocar("guardar_exame", {})));
  await assentar();
  expect(result.current[0]).toBe("male");
  segurar = true;
  rerender({ pessoa: 4, aceito: "Marta" });
  act(() => result.current[1]("male"));
  await act(async () => lido.resolver({ records: [pesagem("female")] }));
  expect(result.current[0]).toBe("male");
});

test("a escolha no topo com outro nome por aceitar é desse nome; a do histórico ou da pesagem, nunca", async () => {
  instalarJanelaFalsa({ ler_historico: () => ({ records: [] }) });
  const { result, rerender } = renderHook(({ pessoa, aceito, digitado }) => useSexoDoPaciente(pessoa, aceito, digitado), {
    initialProps: { pessoa: 0 as number | null, aceito: "Ana", digitado: "Ana" },
  });
  await assentar();
  // Chosen while "Bia" waits to be accepted: Bia's once she is.
  rerender({ pessoa: 0, aceito: "Ana", digitado: "Bia" });
  act(() => result.current[2]("male"));
  expect(result.current[0]).toBe("male");
  rerender({ pessoa: 1, aceito: "Bia", digitado: "Bia" });
  await assentar();
  expect(result.current[0]).toBe("male");
  // Typed on after the choice: another name, unknown.
  rerender({ pessoa: 1, aceito: "Bia", digitado: "Carla" });
  act(() => result.current[2]("female"));
  rerender({ pessoa: 2, aceito: "Carla Dias", digitado: "Carla Dias" });
  await assentar();
  expect(result.current[0]).toBeNull();
  // Set by her weighing or history while the next name is typed: never the next one's.
  act(() => result.current[1]("female"));
  rerender({ pessoa: 2, aceito: "Carla Dias", digitado: "Dora" });
  act(() => result.current[1]("female"));
  rerender({ pessoa: 3, aceito: "Dora", digitado: "Dora" });
  await assentar();
  expect(result.current[0]).toBeNull();
});
