import { invocar } from "../../bridge/bridge";
import type { Sexo } from "../../bridge/types";
import { useAcao, useComando } from "../../kit/command_hooks";
import { agoraLocal } from "../../kit/dates";
import { useRascunho } from "../../kit/drafts";
import { formatarNumero } from "../../kit/numbers";
import { sexoDoCalculo } from "../../kit/patient_sex";
import { useConfirmarPaciente, useDonoDosDados } from "../../kit/accepted_patient";
import { useForaDoEsperado } from "../../kit/ranges";
import { usePergunta } from "../../widgets/DialogoDePergunta";
import { Aviso } from "../../widgets/Aviso";
import { CampoNumerico } from "../../widgets/CampoNumerico";
import { LinhaDoLaudo } from "../../widgets/LinhaDoLaudo";
import { Painel } from "../../widgets/Painel";
import {
  AJUDAS_DA_FITA,
  FITA_VAZIA,
  MEDIDAS_DA_FITA,
  medidasDaFita,
  notaCinturaAltura,
  notaCinturaQuadril,
  type AvaliacaoDaFita,
  type ChaveDaFita,
} from "./fita";

// `sexo` null: unknown, and the waist/hip ratio has no cut-off.
export type PropsDaSecaoDeFita = { sexo: Sexo | null; nome: string };

export function SecaoDeFita({ sexo, nome }: PropsDaSecaoDeFita) {
  // Kept for the patient while other sections are used; once stored it is
  // no longer unsaved, though it stays on screen.
  const [textos, setTextos, marcarGuardado] = useRascunho<Record<ChaveDaFita, string>>("fita", FITA_VAZIA, (t) =>
    Object.values(t).every((v) => v.trim() === ""),
  );
  const medidas = medidasDaFita(textos);
  const { dados: razoes, erro } = useComando<AvaliacaoDaFita>("avaliar_fita", { medidas, sexo: sexoDoCalculo(sexo) });
  const { executar, estado } = useAcao();
  const antesDeGuardar = usePergunta(useDonoDosDados(nome));
  const confirmarPaciente = useConfirmarPaciente(nome);
  const foraDoEsperado = useForaDoEsperado(
    MEDIDAS_DA_FITA.map((m) => ({ rotulo: m.rotulo, valor: textos[m.chave], unidade: "cm", medida: m.faixa })),
  );
  const cq = razoes?.waistToHip ?? null;
  const ca = razoes?.waistToHeight ?? null;

  const guardar = () =>
    executar("Guardado no histórico.", async () => {
      const paraQuem = await confirmarPaciente();
      if (paraQuem === null) return null;
      if (!(await antesDeGuardar.confirmarValores(foraDoEsperado))) return null;
      // The record keeps the measurements and ratios only, never a cut-off.
      const r = await invocar("guardar_fita", { nome: paraQuem, medidas, sexo: sexoDoCalculo(sexo), data: agoraLocal() });
      marcarGuardado();
      return r;
    });

  return (
    <div className="colunas colunas-largas">
      <Painel
        titulo="Circunferências"
        acao={
          <div className="acoes">
            <button type="button" className="secundario" onClick={() => setTextos(FITA_VAZIA)}>
              Limpar
            </button>
          </div>
        }
      >
        <p className="nota">
          Medir relaxada, antes de atividade física, do lado direito. Passe o mouse em cada campo para ver como medir.
        </p>
        <div className="grade-campos">
          {MEDIDAS_DA_FITA.map((m) => (
            <CampoNumerico
              key={m.chave}
              rotulo={m.rotulo}
              unidade="cm"
              valor={textos[m.chave]}
              aoMudar={(t) => setTextos((x) => ({ ...x, [m.chave]: t }))}
              dica={m.dica}
              medida={m.faixa}
              ajuda={AJUDAS_DA_FITA[m.chave]}
            />
          ))}
        </div>
      </Painel>
      <Painel
        titulo="Razões"
        acao={
          (cq || ca) && (
            <div className="acoes">
              <button type="button" className="secundario" onClick={() => void guardar()}>
                Guardar no histórico
              </button>
            </div>
          )
        }
      >
        <Aviso estado={estado} />
        {antesDeGuardar.dialogo}
        {erro && <p className="avisos">{erro}</p>}
        {!cq && !ca && (
          <p className="pendente">Preencha cintura com quadril, ou cintura com altura, para ver as razões.</p>
        )}
        {cq && (
          <LinhaDoLaudo
            rotulo="Cintura / quadril"
            destaque
            medida="cintura_quadril"
            valor={formatarNumero(cq.value, 2)}
            nota={notaCinturaQuadril(cq, sexo)}
          />
        )}
        {ca && (
          <LinhaDoLaudo
            rotulo="Cintura / altura"
            destaque
            medida="cintura_altura"
            valor={formatarNumero(ca.value, 2)}
            nota={notaCinturaAltura(ca)}
          />
        )}
        <p className="nota">As outras circunferências não entram nas razões: servem para comparar consultas.</p>
      </Painel>
    </div>
  );
}
