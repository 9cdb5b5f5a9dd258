import { useEffect } from "react";

import { useConfirmarPaciente } from "../../kit/accepted_patient";
import { invocar } from "../../bridge/bridge";
import type { ReportHeader } from "../../bridge/types";
import { ATRIBUTO_DO_GUARDADO } from "../../contexts/ProvedorDeGravacao";
import { useAcao, useComando } from "../../kit/command_hooks";
import { agoraLocal, formatarDia } from "../../kit/dates";
import { useRascunho } from "../../kit/drafts";
import { mostrarNaPasta } from "../../kit/opener";
import { Aviso } from "../../widgets/Aviso";
import { LinhaDoLaudo } from "../../widgets/LinhaDoLaudo";
import { Painel } from "../../widgets/Painel";
import { PainelDeSintomas } from "../evorix/PainelDeSintomas";
import {
  ALERTAS_DA_FICHA,
  CRITERIOS_DA_FICHA,
  criteriosAvaliados,
  ESTAGIOS_DA_FICHA,
  fichaDizAlgo,
  fichaDoFormulario,
  FORMULARIO_VAZIO,
  formularioDaFicha,
  SINAIS_DO_EXAME,
  TIPOS_DA_FICHA,
  type Formulario,
  type ItemDaFicha,
} from "./ficha";
import { EscolhaDaFicha } from "./EscolhaDaFicha";
import { FolhaDaFicha } from "./FolhaDaFicha";
import { ItemDeTresEstados } from "./ItemDeTresEstados";
import type { FichaGuardada, LaudoDaFicha, LinhaDaFolha } from "./types";
import "./ficha.css";

export type PropsDaSecaoDeFicha = { nome: string; cabecalho: ReportHeader };

// `lida`: the stored form's answer (as JSON) this form was last set from;
// `comoVeio`: the form as that answer filled it (not typed by anyone).
interface EstadoDaFicha {
  formulario: Formulario;
  diaDeOrigem: string | null;
  lida?: string;
  comoVeio?: string;
}

const FICHA_LIMPA: EstadoDaFicha = { formulario: FORMULARIO_VAZIO, diaDeOrigem: null };

export function SecaoDeFicha({ nome, cabecalho }: PropsDaSecaoDeFicha) {
  // The form, and the day of the stored form it started from, if any.
  // Kept for the patient while other sections are used; what came from the
  // stored form, or was just stored, is not unsaved typing.
  const [{ formulario, diaDeOrigem }, setEstado, marcarGuardado] = useRascunho<EstadoDaFicha>("ficha", FICHA_LIMPA, (e) =>
    [JSON.stringify(FORMULARIO_VAZIO), e.comoVeio].includes(JSON.stringify(e.formulario)),
  );
  const ficha = fichaDoFormulario(formulario);
  // The stored form starts the form off once per patient: storing today's
  // form does not bring it back as a starting point.
  const ultima = useComando<FichaGuardada>("ultima_ficha", { nome }, { lerDeNovoAoGuardar: false });
  const guardada = ultima.dados;
  const { dados: laudo, erro: erroDoLaudo } = useComando<LaudoDaFicha>("avaliar_ficha", { ficha });
  const { dados: achados } = useComando<LinhaDaFolha[]>("achados_da_ficha", { ficha });
  const { executar, estado } = useAcao();

  // A stored form is taken up whenever the answer changes; an empty answer
  // clears only a form that came from a stored one. The same answer again
  // (another keystroke of the same patient's name, or the section opened
  // again over the form kept for the patient) leaves the form alone.
  useEffect(() => {
    if (!ultima.emDia) return;
    const texto = JSON.stringify(guardada);
    setEstado((e) => {
      if (e.lida === texto) return e;
      if (guardada) {
        const formulario = formularioDaFicha(guardada[1]);
        return { formulario, diaDeOrigem: guardada[0], lida: texto, comoVeio: JSON.stringify(formulario) };
      }
      return e.diaDeOrigem !== null ? { ...FICHA_LIMPA, lida: texto } : { ...e, lida: texto };
    });
  }, [guardada, ultima.emDia, setEstado]);

  const mudar = (parte: Partial<Formulario>) =>
    setEstado((e) => ({ ...e, formulario: { ...e.formulario, ...parte } }));
  const marcar = (chave: ItemDaFicha["chave"], valor: boolean | null) =>
    setEstado((e) => ({ ...e, formulario: { ...e.formulario, achados: { ...e.formulario.achados, [chave]: valor } } }));
  const limpar = () => setEstado(FICHA_LIMPA);
  const confirmarPaciente = useConfirmarPaciente(nome);

  const guardar = () =>
    executar("Guardada no histórico.", async () => {
      const paraQuem = await confirmarPaciente();
      if (paraQuem === null) return null;
      await invocar("guardar_ficha", { nome: paraQuem, ficha, data: agoraLocal() });
      setEstado((e) => ({ ...e, diaDeOrigem: null }));
      marcarGuardado();
      return true;
    });

  const salvarPdf = () =>
    executar("", async () => {
      const paraQuem = await confirmarPaciente();
      if (paraQuem === null) return null;
      const caminho = await invocar<string>("salvar_ficha_pdf", { nome: paraQuem, ficha, data: null });
      await mostrarNaPasta(caminho);
      return `Ficha salva em ${caminho}`;
    });

  const dizAlgo = fichaDizAlgo(formulario);
  const avaliados = criteriosAvaliados(formulario.achados) > 0;
  const item = (i: ItemDaFicha) => (
    <ItemDeTresEstados
      key={i.chave}
      rotulo={i.rotulo}
      dica={i.dica}
      valor={formulario.achados[i.chave] ?? null}
      sim={i.sim}
      nao={i.nao}
      aoMudar={(v) => marcar(i.chave, v)}
    />
  );

  const acoes = (
    <div className="acoes">
      <button type="button" className="secundario" onClick={limpar}>
        Limpar
      </button>
      {dizAlgo && (
        <>
          <button type="button" className="secundario" onClick={() => void guardar()}>
            Guardar no histórico
          </button>
          <button type="button" className="secundario" onClick={() => void salvarPdf()}>
            Salvar PDF na pasta
          </button>
          <button type="button" onClick={() => window.print()}>
            Imprimir ficha
          </button>
        </>
      )}
    </div>
  );

  return (
    <div className="colunas colunas-largas">
      <Painel titulo="Ficha clínica" acao={acoes}>
        <Aviso estado={estado} />
        {erroDoLaudo && <p className="avisos">{erroDoLaudo}</p>}
        {diaDeOrigem && (
          <p className="nota">
            Partiu da ficha de {formatarDia(diaDeOrigem)}. Revise antes de guardar: o que mudar hoje vira a ficha desta
            consulta.
          </p>
        )}
        <EscolhaDaFicha
          rotulo="Tipo, pela distribuição"
          valor={formulario.tipo}
          opcoes={TIPOS_DA_FICHA}
          aoMudar={(tipo) => mudar({ tipo })}
        />
        <EscolhaDaFicha
          rotulo="Estágio, pela morfologia"
          valor={formulario.estagio}
          opcoes={ESTAGIOS_DA_FICHA}
          aoMudar={(estagio) => mudar({ estagio })}
        />
        <p className="nota">O estágio é morfológico, não sintomático: dor intensa aparece já no estágio 1.</p>
        <label className="marcador">
          <input
            type="checkbox"
            checked={formulario.lipolinfedema}
            onChange={(e) => mudar({ lipolinfedema: e.target.checked })}
          />
          Linfedema associado (lipolinfedema)
        </label>
        <label className="campo">
          <span>
            Comorbidades <small>(separadas por vírgula)</small>
          </span>
          <input
            value={formulario.comorbidades}
            {...(guardada && { [ATRIBUTO_DO_GUARDADO]: formularioDaFicha(guardada[1]).comorbidades })}
            placeholder="hipotireoidismo, insuficiência venosa"
            onChange={(e) => mudar({ comorbidades: e.target.value })}
          />
        </label>
      </Painel>
      <div className="colunas-empilhadas">
        <Painel
          titulo="Critérios clínicos"
          acao={
            avaliados &&
            laudo && (
              <span className="nota">
                {laudo.criteriaMet} de {laudo.criteriaAssessed} avaliados
              </span>
            )
          }
        >
          <div className="tres-estados">{CRITERIOS_DA_FICHA.map(item)}</div>
        </Painel>
        <Painel titulo="Exame físico">
          <div className="tres-estados">{SINAIS_DO_EXAME.map(item)}</div>
          {laudo && laudo.alerts.length > 0 && (
            <ul className="avisos">
              {laudo.alerts.map((a) => (
                <li key={a}>{ALERTAS_DA_FICHA[a] ?? a}</li>
              ))}
            </ul>
          )}
          {avaliados && laudo && (
            <LinhaDoLaudo
              rotulo="Critérios presentes"
              valor={`${laudo.criteriaMet} de ${laudo.criteriaAssessed}`}
              nota="Desproporção simétrica, dor, equimoses fáceis, início hormonal, história familiar e pés poupados. O diagnóstico é clínico; os critérios apoiam a leitura."
            />
          )}
        </Painel>
        <PainelDeSintomas nome={nome} />
        {dizAlgo && <FolhaDaFicha nome={nome} cabecalho={cabecalho} laudo={laudo} achados={achados ?? []} />}
      </div>
    </div>
  );
}
